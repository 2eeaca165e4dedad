#pragma once
// The team workbook: one row per consultant and system with the consultant's logon data
// and optional VPN, Fiori and Remote Desktop details. The empty template for the project
// lead, and the reader that turns a filled workbook into team rows.
#include "transfer/xlsx_reader.h"

#include <QString>
#include <QStringList>

#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

namespace kelmarin {

// The workbook library is linked in every build.
inline constexpr bool HAS_XLSX = true;

// The fields of a team row in column order (template columns A to P).
inline const QStringList TEAM_FIELDS = {
    "consultant", "sid",      "client",       "user",      "password",  "language", "vpn_client", "vpn_url",
    "vpn_group",  "vpn_user", "vpn_password", "vpn_notes", "fiori_url", "rdp_host", "rdp_user",   "rdp_password"};
// The only columns a workbook must have.
inline const QStringList TEAM_REQUIRED = {"consultant", "sid"};

struct TeamAlias {
  QString field;
  QStringList aliases;  // normalised header texts, besides the current-language header
};
// Header aliases per field, in the order in which a header cell tries the fields.
const std::vector<TeamAlias>& TEAM_ALIASES();

// Field name to the cell's text; only fields whose column was found have a key, and
// `consultant`, `sid` and `language` are always there.
using TeamRow = std::map<QString, QString>;
// A field's value; empty text when the row has no such key.
QString team_value(const TeamRow& row, const QString& field);

// The template's header text of a field in the current UI language.
QString team_header_text(const QString& field);
// Template column width of a field.
double team_column_width(const QString& field);

// The normalised text of a header cell: empty for no value, false, zero or empty text;
// trimmed, lower case (language-independent), without "*", white-space runs as one blank.
QString norm_header(const XlsxCell& cell);
QString norm_header(const QString& text);

// A failure of the workbook library or of the file system while writing the template.
class TeamWorkbookError : public std::runtime_error {
 public:
  explicit TeamWorkbookError(const QString& message) : std::runtime_error(message.toStdString()) {}
  QString message() const { return QString::fromUtf8(what()); }
};

// Writes the template (header row and instructions sheet, in the current UI language) to
// `path`, replacing a file of that name in one step. Throws TeamWorkbookError.
void write_team_template(const QString& path);

struct TeamSheet {
  std::vector<TeamRow> rows;  // in sheet order; empty when there are errors
  QStringList errors;         // ready UI texts
};

// Reads the first worksheet of a filled workbook. A workbook that cannot be opened or
// read (missing, not XLSX, no worksheet, over the size caps) throws XlsxError; the
// caller shows it with team_read_error_text.
TeamSheet read_team_sheet(const QString& path);
// The same on rows already read from a worksheet.
TeamSheet team_sheet_from_rows(const std::vector<XlsxRow>& rows);

// The UI text for a workbook that could not be read.
QString team_read_error_text(const std::exception& e);

}  // namespace kelmarin
