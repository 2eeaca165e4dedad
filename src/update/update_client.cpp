/*
 * Reads the update manifest, posts a small usage message and downloads a package that must match a
 * given SHA-256 digest before it reaches the disk. Nothing is remembered between calls, so the
 * caller carries the package address and the expected digest into download_update itself. The
 * transfers go through http_request, whose options set the size cap and may carry a callback for
 * arriving bytes. Failures leave as exceptions: UpdateValueError for a manifest or digest that
 * does not pass, UpdateError for decoding, parsing and file trouble. The ping is the exception, as
 * it swallows whatever goes wrong.
 */
#include "update/update_client.h"

#include "app/json_util.h"
#include "platform/system.h"
#include "update/update_errors.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <openssl/evp.h>

#include <memory>

namespace kelmarin {
namespace {

// SHA-256 fed piece by piece while the package arrives. The system library's digest is
// several times faster than Qt's own, which would otherwise outlast the transfer.
class Sha256 {
 public:
  Sha256() : ctx_(EVP_MD_CTX_new()) {
    // Throwing here leaks nothing: ctx_ is already a complete member, so its deleter runs although
    // the Sha256 destructor does not.
    if (!ctx_ || EVP_DigestInit_ex(ctx_.get(), EVP_sha256(), nullptr) != 1) throw UpdateError(QStringLiteral("sha256"));
  }
  void add(const char* bytes, qint64 size) {
    // A failure is only remembered, so the transfer that is feeding the digest runs on and hex()
    // reports the failure at the end.
    if (EVP_DigestUpdate(ctx_.get(), bytes, static_cast<size_t>(size)) != 1) ok_ = false;
  }
  // 64 lower-case hex digits, or "" when the digest failed (which then matches nothing).
  QString hex() {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    // Finalising ends the context, so hex() gives a digest once, after the last add().
    if (!ok_ || EVP_DigestFinal_ex(ctx_.get(), md, &n) != 1) return {};
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(md), static_cast<qsizetype>(n)).toHex());
  }

 private:
  struct Free {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
  };
  std::unique_ptr<EVP_MD_CTX, Free> ctx_;
  bool ok_ = true;
};

// Deeper nesting is no manifest, and reading it must not exhaust the stack.
constexpr int MANIFEST_MAX_DEPTH = 64;

void append_ascii_json_string(QByteArray& out, const QString& text) {
  static const char hex[] = "0123456789abcdef";
  out += '"';
  for (const QChar c : text) {  // UTF-16 units: characters beyond the BMP come out as pairs
    const char16_t u = c.unicode();
    switch (u) {
      case u'"': out += "\\\""; break;
      case u'\\': out += "\\\\"; break;
      case u'\n': out += "\\n"; break;
      case u'\r': out += "\\r"; break;
      case u'\t': out += "\\t"; break;
      case u'\b': out += "\\b"; break;
      case u'\f': out += "\\f"; break;
      default:
        if (u >= 0x20 && u < 0x7f) {
          out += static_cast<char>(u);
        } else {
          out += "\\u";
          for (int shift = 12; shift >= 0; shift -= 4) out += hex[(u >> shift) & 0xf];
        }
    }
  }
  out += '"';
}

}  // namespace

QString update_address(const QString& base, const QString& leaf) {
  // A base of "x//" with the leaf "ping" gives "x/ping"; an empty base gives "/ping".
  QString b = base;
  while (b.endsWith(QLatin1Char('/'))) b.chop(1);
  return b + QLatin1Char('/') + leaf;
}

bool manifest_falsy(const UpdateManifest& v) {
  if (v.is_null() || v.is_boolean()) return v.is_null() || !v.get<bool>();
  if (v.is_number()) return v.get<double>() == 0;
  if (v.is_string()) return v.get_ref<const std::string&>().empty();
  // Only containers get this far; a scalar has been answered above.
  return v.empty();
}

QString manifest_text(const UpdateManifest& manifest, const char* member) {
  if (!manifest.is_object()) return {};
  const auto it = manifest.find(member);
  if (it == manifest.end()) return {};
  const UpdateManifest& v = *it;
  if (manifest_falsy(v)) return {};
  if (v.is_string()) return QString::fromStdString(v.get<std::string>());
  // False was already turned away as falsy, so a boolean here can only be true.
  if (v.is_boolean()) return QStringLiteral("True");
  return QString::fromStdString(json_text(v));
}

UpdateManifest fetch_latest(const QString& base, const HttpOptions& options) {
  const QByteArray bytes = http_request(update_address(base, QStringLiteral("latest.json")), std::nullopt, options);
  // A byte-order mark is kept, so that the reader refuses it as it would any stray text.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
  // decode() converts when its result becomes a QString, so hasError() tells something only after
  // this line.
  const QString text = utf8.decode(bytes);
  if (utf8.hasError()) throw UpdateError(QStringLiteral("latest.json is not UTF-8 text"));
  if (text.startsWith(QChar(0xFEFF)))
    throw UpdateError(QStringLiteral("unexpected UTF-8 byte-order mark in latest.json"));
  UpdateManifest manifest;
  try {
    manifest = parse_ordered_json(text.toStdString(), MANIFEST_MAX_DEPTH);
  } catch (const std::exception& e) {
    // The parser's own exceptions are turned into UpdateError, so that a caller needs to catch one
    // family of errors.
    throw UpdateError(QString::fromUtf8(e.what()));
  }
  // The version need not be a string: the number 2 passes as "2", while 0, false and "" read as
  // absent and are refused.
  if (!manifest.is_object() || manifest_text(manifest, "version").isEmpty())
    throw UpdateValueError(ERR_INVALID_MANIFEST);
  return manifest;
}

QByteArray ping_body(const QString& install_id, const QString& lang) {
  QByteArray out = "{";
  const std::pair<const char*, QString> members[] = {
      {"id", install_id}, {"v", APP_VERSION}, {"os", platform::os_text()}, {"lang", lang}};
  bool first = true;
  for (const auto& [key, value] : members) {
    if (!first) out += ", ";
    first = false;
    append_ascii_json_string(out, QString::fromLatin1(key));
    out += ": ";
    append_ascii_json_string(out, value);
  }
  out += '}';
  return out;
}

void send_ping(const QString& base, const QString& install_id, const QString& lang, const HttpOptions& options) {
  try {
    (void)http_request(update_address(base, QStringLiteral("ping")), ping_body(install_id, lang), options);
  } catch (...) {
    // The ping is a courtesy: it never holds up or fails the check.
  }
}

HttpOptions package_options() {
  HttpOptions o;
  o.max_bytes = PACKAGE_MAX_BYTES;
  return o;
}

QString package_file_name(const QString& url) {
  // The query goes first because it may hold slashes itself: "a/b.zip?x=/c" becomes "a/b.zip" and
  // then "b.zip". Cutting at the last slash first would give "c".
  const QString path = url.left(url.indexOf(QLatin1Char('?')) < 0 ? url.size() : url.indexOf(QLatin1Char('?')));
  // With neither separator present both searches give -1, and mid(0) below keeps the whole text.
  const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
  const QString name = path.mid(cut + 1);
  return name.isEmpty() ? QStringLiteral("kelmarin_update") : name;
}

QString download_update(const QString& url, const QString& sha256, const HttpOptions& options) {
  const QString name = package_file_name(url);
  // Made before the request, and kept: a started package runs from here.
  QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/kelmarin_update_XXXXXX"));
  if (!dir.isValid()) throw UpdateError(dir.errorString());
  dir.setAutoRemove(false);

  Sha256 digest;
  // Works on a copy, as on_bytes is replaced by a wrapper that feeds the digest and then calls the
  // caller's own callback, if there is one.
  HttpOptions fetch = options;
  fetch.on_bytes = [&digest, &options](const char* bytes, qint64 size) {
    digest.add(bytes, size);
    if (options.on_bytes) options.on_bytes(bytes, size);
  };
  const QByteArray bytes = http_request(url, std::nullopt, fetch);
  const QString expected = sha256.trimmed().toLower();
  const QString actual = digest.hex();
  // The empty checks matter: a failed digest is "", which would otherwise equal an empty expected
  // text and let the package through.
  if (expected.isEmpty() || actual.isEmpty() || actual != expected) throw UpdateValueError(ERR_HASH);

  const QString path = dir.filePath(name);
  QFile file(path);
  // NewOnly refuses to overwrite a file, and flush() brings out write errors that buffering would
  // hide until close().
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
    // The reason is copied first, since closing or removing the file can reset it.
    const QString why = file.errorString();
    file.close();
    file.remove();
    throw UpdateError(why);
  }
  file.close();
  return QDir::toNativeSeparators(path);
}

}  // namespace kelmarin
