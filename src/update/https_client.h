#pragma once
// One blocking HTTPS request for worker threads: its own network access manager and event
// loop in the calling thread, the system's proxy, no cookies, the server verified against
// the system's certificate authorities, every address (redirects too) https only, and the
// reply capped in size.
#include "app/constants.h"

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>

namespace kelmarin {

inline constexpr qint64 MANIFEST_MAX_BYTES = qint64(1) << 20;
inline constexpr qint64 PACKAGE_MAX_BYTES = qint64(512) << 20;

struct HttpOptions {
  // The longest wait for the connection and for each part of the reply that follows.
  int timeout_ms = HTTP_TIMEOUT * 1000;
  // A reply that declares or delivers more fails.
  qint64 max_bytes = MANIFEST_MAX_BYTES;
  // Set from another thread to end the request early; it then fails.
  const std::atomic<bool>* cancel = nullptr;
  // Sees each piece of the reply body as it arrives, in order (a digest runs alongside the
  // transfer instead of after it).
  std::function<void(const char* bytes, qint64 size)> on_bytes;
};

// "Kelmarin/<version> (<system>)", the same system text as in the usage ping.
QString update_user_agent();

// GET (no body) or POST of a JSON body (`body`) to `url`; the whole reply body. Throws
// UpdateValueError for an address without a scheme, UpdateError for everything else: a
// scheme other than https, name resolution, connection, TLS, time-out, cancelling, an
// error status, a reply over the cap.
QByteArray http_request(const QString& url, const std::optional<QByteArray>& body, const HttpOptions& options = {});

// Certificate authorities trusted in addition to the system's ones, for tests that run
// their own server; empty restores the system's alone. Set before any request runs.
void set_extra_ca_for_testing(const QList<QSslCertificate>& authorities);

}  // namespace kelmarin
