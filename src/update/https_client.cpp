/*
 * Turns Qt's asynchronous network reply into one blocking call. http_request() checks the address,
 * sets up the request, then sits in a local event loop while the reply's signals collect the body,
 * vet redirects and enforce the cap, and a timer watches the cancel flag. A handler with a reason
 * to stop records it and aborts the reply, which ends the loop; the exception is thrown only
 * afterwards, so that it need not pass through Qt's event code. The list of extra certificate
 * authorities is shared by all calls and guarded by a mutex.
 */
#include "update/https_client.h"

#include "platform/system.h"
#include "update/update_errors.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <mutex>

namespace kelmarin {
namespace {

std::mutex& extra_ca_mutex() {
  static std::mutex m;
  return m;
}
QList<QSslCertificate>& extra_ca() {
  static QList<QSslCertificate> certs;
  return certs;
}

class SystemProxies final : public QNetworkProxyFactory {
 public:
  QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override { return systemProxyForQuery(query); }
};

constexpr qint64 READ_BUFFER_BYTES = qint64(1) << 20;

bool is_https(const QUrl& url) { return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0; }

// A status of 400 or more gives a text such as "HTTP Error 404: Not Found". When no status
// arrived, code is 0 and Qt's own description is used.
QString status_text(QNetworkReply* reply) {
  const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (code >= 400) {
    const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    return QStringLiteral("HTTP Error %1: %2").arg(code).arg(reason);
  }
  return reply->errorString();
}

}  // namespace

QString update_user_agent() {
  return APP_NAME + QLatin1Char('/') + APP_VERSION + QStringLiteral(" (") + platform::os_text() + QLatin1Char(')');
}

void set_extra_ca_for_testing(const QList<QSslCertificate>& authorities) {
  std::lock_guard lock(extra_ca_mutex());
  extra_ca() = authorities;
}

QByteArray http_request(const QString& address, const std::optional<QByteArray>& body, const HttpOptions& options) {
  const QUrl url(address, QUrl::StrictMode);
  // A bare "host/path" has no scheme and gets the value error here; the next check would refuse it
  // as not https instead.
  if (url.scheme().isEmpty()) throw UpdateValueError(QStringLiteral("unknown url type: '%1'").arg(address));
  // Plain http would let anyone on the way choose the package and its digest.
  if (!is_https(url)) throw UpdateError(ERR_HTTPS_REQUIRED);
  if (!url.isValid() || url.host().isEmpty()) throw UpdateError(QStringLiteral("invalid address: '%1'").arg(address));

  QNetworkAccessManager nam;
  nam.setProxyFactory(new SystemProxies);  // the manager owns it

  QNetworkRequest request(url);
  request.setTransferTimeout(options.timeout_ms);
  request.setRawHeader("User-Agent", update_user_agent().toUtf8());
  if (body) request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
  request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
  // Qt holds each redirect until redirectAllowed() is emitted, which the handler below does only
  // for an https address.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
  {
    std::lock_guard lock(extra_ca_mutex());
    if (!extra_ca().isEmpty()) tls.addCaCertificates(extra_ca());
  }
  request.setSslConfiguration(tls);

  QNetworkReply* reply = body ? nam.post(request, *body) : nam.get(request);
  std::unique_ptr<QNetworkReply> owned(reply);
  QByteArray data;
  std::optional<QString> failure;
  auto fail = [&](const QString& why) {
    // The first reason wins. It is stored before abort(), which emits finished() at once and
    // leaves the reply with a cancelled error of its own.
    if (failure) return;
    failure = why;
    reply->abort();
  };

  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QObject::connect(reply, &QNetworkReply::redirected, reply, [&](const QUrl& next) {
    if (is_https(next)) emit reply->redirectAllowed();
    else fail(ERR_HTTPS_REQUIRED);
  });
  QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
    const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (code >= 300 && code < 400) return;  // a redirect's own length is not the reply's
    bool ok = false;
    const qint64 declared = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
    // Refuses an oversized reply before its body is collected; one of exactly max_bytes passes. A
    // reply without a declared length is held to the cap by take().
    if (ok && declared > options.max_bytes)
      fail(QStringLiteral("the reply is larger than %1 bytes").arg(options.max_bytes));
    else if (ok && declared > 0) data.reserve(declared);  // one allocation, not a doubling series
  });
  // Straight into the reserved buffer, a piece at a time: no second copy of the body.
  auto take = [&] {
    const qint64 available = reply->bytesAvailable();
    if (available <= 0) return true;
    // Compares with the room left: under a cap of 100 with 90 held, 10 more bytes are taken and 11
    // refused.
    if (available > options.max_bytes - data.size()) return false;
    const qsizetype old = data.size();
    data.resize(old + available);
    // read() may deliver less than asked, or -1; the buffer is then cut back to what came.
    const qint64 got = std::max<qint64>(0, reply->read(data.data() + old, available));
    data.resize(old + got);
    if (got > 0 && options.on_bytes) options.on_bytes(data.constData() + old, got);
    return true;
  };
  QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
    if (failure) return;
    if (!take()) fail(QStringLiteral("the reply is larger than %1 bytes").arg(options.max_bytes));
  });
  // Keeps the network thread from piling up the body ahead of us.
  reply->setReadBufferSize(READ_BUFFER_BYTES);
  QTimer cancel_poll;
  if (options.cancel) {
    QObject::connect(&cancel_poll, &QTimer::timeout, reply, [&] {
      if (options.cancel->load()) fail(QStringLiteral("cancelled"));
    });
    cancel_poll.start(50);
    // A flag set before the call is seen here instead of after the first 50 ms.
    if (options.cancel->load()) fail(QStringLiteral("cancelled"));
  }
  // An abort above has already emitted finished(), so entering the loop then would wait for a quit
  // that never comes.
  if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
  cancel_poll.stop();

  // Looked at first because fail() aborts the reply, and the cancelled error this leaves would be
  // reported below as "timed out".
  if (failure) throw UpdateError(*failure);
  if (reply->error() != QNetworkReply::NoError) {
    switch (reply->error()) {
      case QNetworkReply::OperationCanceledError:  // only the transfer time-out cancels here
      case QNetworkReply::TimeoutError: throw UpdateError(QStringLiteral("timed out"));
      default: throw UpdateError(status_text(reply));
    }
  }
  // Bytes can still sit in the reply when it finishes, so the rest is collected under the same
  // cap.
  if (!take()) throw UpdateError(QStringLiteral("the reply is larger than %1 bytes").arg(options.max_bytes));
  return data;
}

}  // namespace kelmarin
