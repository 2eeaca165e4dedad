#pragma once
// The update server's client: the manifest "latest.json", the optional usage ping and the
// package download with its digest check. Blocking; for worker threads.
#include "update/https_client.h"

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>

namespace kelmarin {

using UpdateManifest = nlohmann::ordered_json;

// `base` without its trailing slashes, then "/" and `leaf`.
QString update_address(const QString& base, const QString& leaf);

// No value: null, false, zero, an empty text or an empty array or object.
bool manifest_falsy(const UpdateManifest& value);

// A manifest member as text: a text as it stands, a number as written by the JSON writer,
// true as "True"; absent, null, false, zero, an empty text and empty containers give "".
QString manifest_text(const UpdateManifest& manifest, const char* member);

// The manifest under `base`: a JSON object with a usable `version`. Throws UpdateValueError
// ERR_INVALID_MANIFEST otherwise, UpdateError for a reply that is no UTF-8 or no JSON (a
// byte-order mark included) and for the request's failures.
UpdateManifest fetch_latest(const QString& base, const HttpOptions& options = {});

// The ping's JSON body, byte for byte: {"id": ..., "v": ..., "os": ..., "lang": ...}, with
// ", " and ": " between items and everything outside ASCII as \uXXXX.
QByteArray ping_body(const QString& install_id, const QString& lang);
// Posts the ping; never fails.
void send_ping(const QString& base, const QString& install_id, const QString& lang, const HttpOptions& options = {});

// The options of a package download: the package cap instead of the manifest's.
HttpOptions package_options();

// The file name a package address is saved under: the last segment before any "?", else
// "kelmarin_update".
QString package_file_name(const QString& url);
// Downloads the package at `url` into a new temporary folder ("kelmarin_update_..." in the
// user's temporary folder, never removed) and returns the file's full path. The file is
// written only when the SHA-256 digest of the received bytes equals `sha256` (hex, any
// case, blanks around it ignored); otherwise UpdateValueError ERR_HASH and the folder stays
// empty.
QString download_update(const QString& url, const QString& sha256, const HttpOptions& options = package_options());

}  // namespace kelmarin
