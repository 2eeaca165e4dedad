#pragma once
// The two kinds of failure the update client reports. A value error carries one of the
// client's own short texts (or the reason an address could not be used at all); every other
// failure carries the text of the facility that failed (network, TLS, file system, ...).
#include <QString>

#include <stdexcept>

namespace kelmarin {

class UpdateError : public std::runtime_error {
 public:
  explicit UpdateError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
  const QString& text() const { return text_; }

 private:
  QString text_;
};

class UpdateValueError : public UpdateError {
 public:
  using UpdateError::UpdateError;
};

// The fixed texts of the value errors.
inline const QString ERR_INVALID_MANIFEST = QStringLiteral("invalid latest.json");
inline const QString ERR_HASH = QStringLiteral("hash");
inline const QString ERR_NO_SCRIPT = QStringLiteral("install.bat");
inline const QString ERR_UNKNOWN_PACKAGE = QStringLiteral("unknown package");
// Every address the client fetches, redirects included, must be https.
inline const QString ERR_HTTPS_REQUIRED = QStringLiteral("https required");

}  // namespace kelmarin
