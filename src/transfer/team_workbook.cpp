/*
 * Handles both directions of the team workbook: it writes an empty template and turns the rows of
 * a filled sheet into maps from field name to text. The two sides meet in the header row. The
 * template takes its headers from team_header_text, and the reader accepts that same text, in the
 * UI language current at reading time, or a listed alias, so a template filled under another
 * language is recognised by its aliases alone. Reading runs from the file through the XLSX reader
 * to team_sheet_from_rows, which maps columns first and then cleans each data row.
 */
#include "transfer/team_workbook.h"

#include "app/constants.h"
#include "app/text_util.h"
#include "app/texts.h"
#include "platform/narrow_path.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <memory>

namespace kelmarin {

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }

// Splits at runs of white space (the one set the program uses) and joins with one blank.
QString collapse_ws(const QString& s) {
  QString out;
  out.reserve(s.size());
  bool gap = false;
  for (const QChar c : s) {
    if (is_ws(c.unicode())) {
      gap = true;
      continue;
    }
    // A blank is written only once a further visible character follows, so leading and trailing
    // white space leaves no trace: "  VPN   URL " gives "VPN URL".
    if (gap && !out.isEmpty()) out += QLatin1Char(' ');
    gap = false;
    out += c;
  }
  return out;
}

bool all_digits(const QString& s) {
  // Empty text must not count as digits, or an empty client would be padded to "000".
  if (s.isEmpty()) return false;
  for (const QChar c : s)
    if (!c.isDigit()) return false;
  return true;
}

// Zero, false and a text of blanks count as filled here; only missing values and empty text do
// not.
bool empty_cell(const XlsxCell& c) { return c.is_none() || (c.kind == XlsxCell::Kind::Text && c.text.isEmpty()); }

// Closes the workbook when an exception leaves write_team_template early; the result of the close
// is dropped, since an error is already on its way.
struct WorkbookCloser {
  void operator()(lxw_workbook* wb) const {
    if (wb) workbook_close(wb);
  }
};

}  // namespace

// Aliases are compared as whole strings with the output of norm_header, so a new one must be lower
// case, without "*" and with single blanks, or it can never match. Whole-string comparison also
// keeps "vpn user" from being taken for "user".
const std::vector<TeamAlias>& TEAM_ALIASES() {
  static const std::vector<TeamAlias> table = {
      {"consultant", {S("danışman"), "danisman", "consultant", "berater", "name", "ad soyad", S("adı soyadı")}},
      {"sid", {"sid", "sistem", "system", "system id"}},
      {"client", {"client", "mandant", "mandt"}},
      {"user", {S("kullanıcı"), "kullanici", "user", "benutzer", S("sap kullanıcı"), "sap user"}},
      {"password", {S("şifre"), "sifre", "password", "kennwort", S("sap şifre"), "initial password", S("ilk şifre")}},
      {"language", {"dil", "language", "sprache"}},
      {"vpn_client", {"vpn istemcisi", "vpn client", "vpn-client"}},
      {"vpn_url", {"vpn adresi", "vpn url", "vpn address", "vpn-adresse", "vpn sunucu", "vpn server"}},
      {"vpn_user", {S("vpn kullanıcı"), "vpn kullanici", "vpn user", "vpn-benutzer"}},
      {"vpn_password", {S("vpn şifre"), "vpn sifre", "vpn password", "vpn-kennwort"}},
      {"vpn_notes", {S("vpn notları"), "vpn notlari", "vpn notes", "vpn-notizen", "notlar", "notes"}},
      {"vpn_group", {"vpn grup", "vpn grubu", "vpn group", "vpn realm", "realm", "vpn-gruppe", "vpn site"}},
      {"fiori_url", {"fiori", "fiori url", "fiori adresi", "fiori launchpad", "launchpad"}},
      {"rdp_host", {"rdp", "rdp sunucu", "rdp sunucusu", "rdp server", "rdp host", "jump server", "atlama sunucusu"}},
      {"rdp_user", {S("rdp kullanıcı"), "rdp kullanici", "rdp user", "rdp-benutzer"}},
      {"rdp_password", {S("rdp şifre"), "rdp sifre", "rdp password", "rdp-kennwort"}},
  };
  return table;
}

QString team_value(const TeamRow& row, const QString& field) {
  const auto it = row.find(field);
  return it == row.end() ? QString() : it->second;
}

QString team_header_text(const QString& field) {
  // Each field name is also part of a UI text key, so renaming a field means renaming its "tpl_"
  // text.
  const QString key = QStringLiteral("tpl_") + field;
  return T(key);
}

double team_column_width(const QString& field) {
  static const QStringList wide = {"consultant", "vpn_url", "vpn_notes", "fiori_url", "rdp_host"};
  return wide.contains(field) ? 24.0 : 15.0;
}

QString norm_header(const QString& text) {
  // QString::toLower applies the language-independent Unicode mapping: "I" gives "i".
  QString s = strip_ws(text).toLower();
  // The star goes before the white space is collapsed, so the blank it leaves behind disappears
  // too: "Client *" becomes "client " and then "client".
  s.remove(QLatin1Char('*'));
  return collapse_ws(s);
}

QString norm_header(const XlsxCell& cell) {
  switch (cell.kind) {
    case XlsxCell::Kind::None: return {};
    case XlsxCell::Kind::Bool:
      if (!cell.boolean) return {};
      break;
    case XlsxCell::Kind::Number:
      if (cell.number == 0) return {};
      break;
    default: break;
  }
  // A non-zero number or a true value is matched by its text like any other header.
  return norm_header(cell.text);
}

void write_team_template(const QString& path) {
  // The library opens files through the C runtime's narrow names, so it writes into a
  // private folder and the result is moved into place with Unicode file calls.
  QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/kelmarin_tpl_XXXXXX"));
  if (!scratch.isValid()) throw TeamWorkbookError(QStringLiteral("no temporary folder: ") + scratch.errorString());
  // A folder name the narrow calls can open even when the user's temporary folder holds
  // letters outside the ANSI code page.
  const QByteArray dir = platform::narrow_path(scratch.path());
  const QByteArray file = dir + QDir::separator().toLatin1() + QByteArrayLiteral("template.xlsx");

  lxw_workbook_options options{};
  // The library's own temporary files go into the private folder as well; the cast is needed
  // because the option is a plain char*.
  options.tmpdir = const_cast<char*>(dir.constData());
  // Declared after `scratch`, so on a throw the workbook is closed before its folder is removed.
  std::unique_ptr<lxw_workbook, WorkbookCloser> wb(workbook_new_opt(file.constData(), &options));
  if (!wb) throw TeamWorkbookError(QStringLiteral("could not create the workbook"));

  const auto fail_if = [](bool bad, const char* what) {
    if (bad) throw TeamWorkbookError(QString::fromUtf8(what));
  };

  // The data sheet has to be added first, because the reader looks only at the first worksheet.
  lxw_worksheet* sheet = workbook_add_worksheet(wb.get(), APP_NAME.toUtf8().constData());
  fail_if(!sheet, "could not add the worksheet");
  lxw_format* header = workbook_add_format(wb.get());
  format_set_bold(header);
  format_set_font_color(header, 0xFFFFFF);
  format_set_pattern(header, LXW_PATTERN_SOLID);
  format_set_bg_color(header, 0x0F6E60);
  format_set_align(header, LXW_ALIGN_VERTICAL_CENTER);
  for (int col = 0; col < TEAM_FIELDS.size(); ++col) {
    const QString& field = TEAM_FIELDS[col];
    const auto c = static_cast<lxw_col_t>(col);
    fail_if(worksheet_write_string(sheet, 0, c, team_header_text(field).toUtf8().constData(), header) != LXW_NO_ERROR,
            "could not write a header cell");
    fail_if(worksheet_set_column(sheet, c, c, team_column_width(field), nullptr) != LXW_NO_ERROR,
            "could not set a column width");
  }
  // Keeps the header row in view while the list scrolls.
  worksheet_freeze_panes(sheet, 1, 0);

  lxw_worksheet* info = workbook_add_worksheet(wb.get(), T(QStringLiteral("tpl_info_sheet")).toUtf8().constData());
  fail_if(!info, "could not add the instructions sheet");
  worksheet_set_column(info, 0, 0, 110, nullptr);
  lxw_format* title = workbook_add_format(wb.get());
  format_set_bold(title);
  format_set_font_size(title, 13);
  const QStringList lines = T(QStringLiteral("tpl_info")).split(QLatin1Char('\n'));
  for (int row = 0; row < lines.size(); ++row) {
    // The row index still advances, so the text "a", empty, "b" puts "b" in the third row.
    if (lines[row].isEmpty() && row > 0) continue;  // an empty line is an empty row
    fail_if(worksheet_write_string(info, static_cast<lxw_row_t>(row), 0, lines[row].toUtf8().constData(),
                                   row == 0 ? title : nullptr) != LXW_NO_ERROR,
            "could not write the instructions");
  }

  // Closing is what writes the file, so disk errors surface here. It also frees the workbook,
  // hence release(): the closer would otherwise free it a second time.
  const lxw_error closed = workbook_close(wb.release());
  if (closed != LXW_NO_ERROR) throw TeamWorkbookError(QString::fromUtf8(lxw_strerror(closed)));

  QFile made(scratch.filePath(QStringLiteral("template.xlsx")));
  if (!made.open(QIODevice::ReadOnly)) throw TeamWorkbookError(made.errorString());
  const QByteArray bytes = made.readAll();
  QSaveFile out(path);
  // A short write counts as a failure. Unless commit() succeeds, QSaveFile drops its temporary
  // file and a file already at `path` stays as it was.
  if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
    throw TeamWorkbookError(failure_at(out.errorString(), QDir::toNativeSeparators(path)));
}

TeamSheet team_sheet_from_rows(const std::vector<XlsxRow>& rows) {
  TeamSheet out;
  // Only a sheet without rows ends here; a blank first row maps no column and is reported as
  // missing columns instead.
  if (rows.empty()) {
    out.errors << T(QStringLiteral("team_err_empty"));
    return out;
  }

  // Header: each cell serves the first field (alias order) not yet mapped that it names.
  std::vector<std::pair<QString, std::size_t>> columns;  // field, column, in mapping order
  // Runs parallel to TEAM_ALIASES by index, and is built on each call so that it follows the
  // current UI language.
  std::vector<QString> own_headers;
  for (const auto& alias : TEAM_ALIASES()) own_headers.push_back(norm_header(team_header_text(alias.field)));
  const auto mapped = [&](const QString& field) {
    for (const auto& [f, c] : columns)
      if (f == field) return true;
    return false;
  };
  // Cells come in ascending column order, so of two columns headed "user" the left one is used and
  // the right one finds no field left to name.
  for (const auto& [col, cell] : rows.front().cells()) {
    const QString h = norm_header(cell);
    if (h.isEmpty()) continue;
    const auto& table = TEAM_ALIASES();
    for (std::size_t i = 0; i < table.size(); ++i) {
      if (mapped(table[i].field)) continue;
      if (h == own_headers[i] || table[i].aliases.contains(h)) {
        columns.emplace_back(table[i].field, col);
        break;
      }
    }
  }

  QStringList missing;
  // Collects all absent required columns, so that one message names them together.
  for (const QString& field : TEAM_REQUIRED)
    if (!mapped(field)) missing << team_header_text(field);
  if (!missing.isEmpty()) {
    out.errors << T(QStringLiteral("team_err_columns"), {{QStringLiteral("c"), missing.join(QStringLiteral(", "))}});
    return out;
  }

  for (std::size_t r = 1; r < rows.size(); ++r) {
    const XlsxRow& cells = rows[r];
    bool filled = false;
    for (const auto& entry : cells.cells())
      if (!empty_cell(entry.cell)) {
        filled = true;
        break;
      }
    if (!filled) continue;

    TeamRow row;
    for (const auto& [field, col] : columns) {
      // A column this row has no cell for yields a none cell, so every mapped field gets a key, if
      // need be with empty text.
      const XlsxCell& c = cells[col];
      row[field] = c.is_none() ? QString() : strip_ws(c.text);
    }
    // Spreadsheets tend to store client 001 as the number 1, so digits are padded to three: "1"
    // gives "001", while "1000" and "" stay as they are. Looking up with find avoids adding a
    // client key when the sheet has no such column.
    if (const auto it = row.find(QStringLiteral("client")); it != row.end() && all_digits(it->second))
      it->second = it->second.rightJustified(3, QLatin1Char('0'));
    // Assigned even when the column is absent, which is why `sid` and `language` exist in every
    // returned row.
    row[QStringLiteral("sid")] = team_value(row, QStringLiteral("sid")).toUpper();
    row[QStringLiteral("language")] = team_value(row, QStringLiteral("language")).toUpper();
    // Rows without a consultant or system are skipped without an error, so a sheet holding just
    // headers gives no rows and no errors.
    if (team_value(row, QStringLiteral("consultant")).isEmpty() || row[QStringLiteral("sid")].isEmpty()) continue;
    out.rows.push_back(std::move(row));
  }
  return out;
}

TeamSheet read_team_sheet(const QString& path) { return team_sheet_from_rows(read_first_worksheet(path)); }

QString team_read_error_text(const std::exception& e) {
  // Accepts any standard exception; one that is not an XlsxError contributes its what() text, read
  // as UTF-8.
  const auto* x = dynamic_cast<const XlsxError*>(&e);
  return T(QStringLiteral("team_err_read"), {{QStringLiteral("e"), x ? x->message() : QString::fromUtf8(e.what())}});
}

}  // namespace kelmarin
