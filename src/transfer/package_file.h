#pragma once
// Connection package files: plain JSON with the connections in clear and their passwords
// only inside a passphrase-locked block (or nowhere, without a passphrase).
#include "transfer/export_entry.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <vector>

namespace kelmarin {

// A failed read or write of a package; the message is shown to the user inside the
// texts err_import_read / err_export.
class PackageError : public std::runtime_error {
 public:
  explicit PackageError(const QString& message) : std::runtime_error(message.toStdString()) {}
  QString message() const { return QString::fromUtf8(what()); }
};

inline const QString PACKAGE_FORMAT_TAG = QStringLiteral("kelmarin");
inline const QString NOT_A_PACKAGE = QStringLiteral("not a Kelmarin file");
// Files nested deeper are refused: far more than a package needs, far less than the
// stack of the UI thread allows.
inline constexpr int PACKAGE_MAX_NESTING = 100;

struct ExportDocument {
  QString format = PACKAGE_FORMAT_TAG;
  int version = 0;
  QString app;
  QString created;  // local time, "yyyy-MM-ddTHH:mm:ss"
  QString title;
  std::vector<ExportEntry> connections;
  // The locked block as read or made; null when the package locks no password.
  nlohmann::ordered_json secrets;
};

// Builds a package document from prepared entries (unchanged). Passwords go into the
// locked block when a non-empty passphrase is given, else nowhere. Errors of the lock
// (random source, cipher) are thrown.
ExportDocument build_export(const std::vector<ExportEntry>& entries, const QString& title = QString(),
                            const QString& passphrase = QString());

// The document in its file form (the JSON object) and as file bytes: UTF-8, two blanks
// per level, lines ended by `newline`, no line end after the closing brace.
nlohmann::ordered_json export_json(const ExportDocument& doc);
QByteArray export_bytes(const ExportDocument& doc, const char* newline);
// The text line end of the platform: CR LF on Windows, LF elsewhere.
const char* platform_newline();

// Writes the file through a temporary file in the target's folder and an atomic rename,
// replacing an existing target. Throws PackageError; the target then keeps its former
// content (or stays absent) and no temporary file is left.
void write_export(const QString& path, const ExportDocument& doc);

// Reads and checks a package. Throws PackageError for a file that cannot be opened, for
// text that is not UTF-8 JSON or nested more than PACKAGE_MAX_NESTING levels deep, and
// with NOT_A_PACKAGE when the value is no object, its format is not exactly "kelmarin",
// its connections are no array, or none of a non-empty connections array is an object. Members of other types read as
// empty, keeping every connection, login and link at its position.
ExportDocument read_export(const QString& path);
// The same, on the bytes of a file.
ExportDocument parse_export(const QByteArray& bytes);

// Puts the passwords of an unlocked map (null for none) into the document: per
// connection index its login, VPN and link passwords. Members that match nothing, and
// members of another shape, are ignored.
ExportDocument& merge_secrets(ExportDocument& doc, const nlohmann::ordered_json& secrets);

}  // namespace kelmarin
