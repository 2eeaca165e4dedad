// The team workbook: the template as written (read back by LibreOffice and by our reader,
// in every UI language), header matching, the error texts, and the cell value rules.
#include "transfer/team_workbook.h"

#include "app/texts.h"
#include "platform/system.h"
#include "test_support.h"
#include "test_xlsx_util.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace kelmarin {
namespace {

// Switches the UI language for one scope. The saved member is initialised before the constructor
// body runs, so it holds the earlier language, and nested guards restore in reverse order. It must
// be a named variable, since a temporary would switch back at once.
struct LangGuard {
  QString saved = LANG();
  explicit LangGuard(const char* lang) { set_ui_language(QString::fromLatin1(lang)); }
  ~LangGuard() { set_ui_language(saved); }
};

// A text cell stays a text cell even when its string is empty, which differs from the default
// XlsxCell that stands for no cell.
XlsxCell text(const QString& s) {
  XlsxCell c;
  c.kind = XlsxCell::Kind::Text;
  c.text = s;
  return c;
}
// Number cells carry both the value and its text, because the rules under test may read either
// one.
XlsxCell number(double v) {
  XlsxCell c;
  c.kind = XlsxCell::Kind::Number;
  c.number = v;
  c.text = xlsx_number_text(v);
  return c;
}
// The text is True or False with a capital, and that is what a user column shows for such a cell.
XlsxCell boolean(bool b) {
  XlsxCell c;
  c.kind = XlsxCell::Kind::Bool;
  c.boolean = b;
  c.text = b ? "True" : "False";
  return c;
}
// A null string becomes a cell without content and "" becomes a text cell with an empty string, so
// a case can ask for either.
XlsxRow texts(const QStringList& cells) {
  XlsxRow row;
  for (const QString& s : cells) row.push_back(s.isNull() ? XlsxCell{} : text(s));
  return row;
}

// Field -> value of every row, as one line per row ("consultant=A sid=PRD ...").
std::string summary(const TeamSheet& sheet) {
  // Fields come in the key order of the row map, so the expected lines list them alphabetically. A
  // field whose column was not found is absent, while a found column with an empty cell shows as
  // "vpn_url=". Language is the exception and is there either way.
  QStringList out;
  for (const TeamRow& r : sheet.rows) {
    QStringList parts;
    for (const auto& [k, v] : r) parts << k + "=" + v;
    out << parts.join(' ');
  }
  return out.join('\n').toStdString();
}
std::string lines(const QStringList& l) { return l.join('\n').toStdString(); }

// LibreOffice runs beside the native build only (under Wine a Linux soffice cannot start).
QString soffice() {
  // An empty path means that LibreOffice cannot be used, and the callers skip on it.
  if (platform::is_windows()) return {};
  return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

// Converts a file with LibreOffice into `format` in the same folder; the result's path.
QString convert(const QString& file, const QString& format, const QStringList& extra = {}) {
  const QString dir = QFileInfo(file).absolutePath();
  QProcess p;
  p.setProgram(soffice());
  // A profile in the test folder keeps this run apart from a LibreOffice the user has open, which
  // would otherwise take over the call or hold the profile lock.
  p.setArguments(QStringList{"-env:UserInstallation=file://" + dir + "/lo-profile", "--headless"} + extra +
                 QStringList{"--convert-to", format, "--outdir", dir, file});
  p.start();
  // The outcome is not reported here. The path below is worked out from the names alone, so a
  // caller learns of a failed conversion from a missing file or from its content.
  p.waitForFinished(180'000);
  // The format may carry filter options after a colon, and only the part before it is the file
  // extension: "csv:Text - txt" gives "csv".
  return dir + "/" + QFileInfo(file).completeBaseName() + "." + format.section(':', 0, 0);
}

TEST(TeamHeader, Normalisation) {
  const struct {
    QString in;
    QString out;
  } cases[] = {
      {" Consultant * ", "consultant"},
      {"VPN   Address", "vpn address"},
      {QString::fromUtf8("VPN\u00a0\t Address\u3000"), "vpn address"},  // no-break and ideographic spaces
      {QString::fromUtf8("DANIŞMAN"), QString::fromUtf8("danişman")},   // never the dotless ı
      {QString::fromUtf8("İ"), QString::fromUtf8("i\u0307")},           // full mapping, as elsewhere
      {"**", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(norm_header(c.in), c.out) << c.in.toStdString();
  EXPECT_EQ(norm_header(XlsxCell{}), "");
  // Zero and false count as an empty header, as a missing cell does, while true and 5 keep their
  // text.
  EXPECT_EQ(norm_header(number(0)), "");
  EXPECT_EQ(norm_header(boolean(false)), "");
  EXPECT_EQ(norm_header(boolean(true)), "true");
  EXPECT_EQ(norm_header(number(5)), "5");
}

TEST(TeamHeader, AliasTableCoversTheTranslatedTemplates) {
  // Every Turkish and German template header is an alias, except two German ones that
  // match only while the UI speaks German.
  QStringList seen;
  for (const auto& a : TEAM_ALIASES()) {
    for (const QString& alias : a.aliases) {
      // Headers are normalised before they are looked up, so an alias that is not in normalised
      // form could never match.
      EXPECT_EQ(norm_header(alias), alias) << alias.toStdString();
      // An alias listed for two fields would make the match depend on the order of the table.
      EXPECT_FALSE(seen.contains(alias)) << alias.toStdString();
      seen << alias;
    }
  }
  for (const QString& field : TEAM_FIELDS) {
    const auto it = std::find_if(TEAM_ALIASES().begin(), TEAM_ALIASES().end(),
                                 [&](const TeamAlias& a) { return a.field == field; });
    // Has to stop the test here, since the iterator is dereferenced below.
    ASSERT_NE(it, TEAM_ALIASES().end());
    for (const char* lang : {"tr", "en", "de"}) {
      // Reads the table of the named language directly, so the result does not depend on the
      // current UI language.
      const QString header = norm_header(text_table(lang).at("tpl_" + field));
      const bool german_only = QString(lang) == "de" && (field == "fiori_url" || field == "rdp_host");
      // Works in both directions: it fails when an alias is missing, and also when one of the two
      // German headers is added to the table.
      EXPECT_EQ(it->aliases.contains(header), !german_only) << lang << " " << field.toStdString();
    }
  }
  // The words the header texts use, checked directly in case the tables change.
  for (const char* word :
       {"danışman",   "kullanıcı",     "şifre",        "dil",         "vpn istemcisi", "vpn adresi",
        "vpn grubu",  "vpn kullanıcı", "vpn şifre",    "vpn notları", "fiori adresi",  "rdp sunucusu",
        "berater",    "mandant",       "benutzer",     "kennwort",    "sprache",       "vpn-adresse",
        "vpn-gruppe", "vpn-benutzer",  "vpn-kennwort", "vpn-notizen", "rdp-benutzer",  "rdp-kennwort"})
    EXPECT_TRUE(seen.contains(QString::fromUtf8(word))) << word;
}

TEST(TeamSheetRows, HeaderMatching) {
  LangGuard en("en");
  const QString danisman = QString::fromUtf8("Danışman");
  // Each data cell holds the number of its column, so the result shows which column a field was
  // read from. SID and language are put in upper case, which turns v1 into V1. With SID,
  // Consultant, SID the result is sid=V0, so the first of two equal columns wins. Columns without
  // a match are ignored.
  const struct {
    const char* lang;
    QStringList header;
    QStringList expect;  // summary of one data row with "v0", "v1", ... per column; or the error
  } cases[] = {
      {"en", {danisman, "SID"}, {"consultant=v0 language= sid=V1"}},
      {"de", {danisman, "SID"}, {"consultant=v0 language= sid=V1"}},
      {"en",
       {"Name", "System", "Notes", "RDP", "Launchpad", "Realm", "Jump server"},
       {"consultant=v0 fiori_url=v4 language= rdp_host=v3 sid=V1 vpn_group=v5 vpn_notes=v2"}},
      {"en", {"Consultant *", " consultant", "CONSULTANT", "sid"}, {"consultant=v0 language= sid=V3"}},
      {"en", {"SID", "Consultant", "SID"}, {"consultant=v1 language= sid=V0"}},
      {"en", {"", "Consultant", "Anything", "SID", "Language"}, {"consultant=v1 language=V4 sid=V3"}},
      {"en", {"Consultant", "SID", "Fiori-URL", "RDP-Server"}, {"consultant=v0 language= sid=V1"}},
      {"de",
       {"Consultant", "SID", "Fiori-URL", "RDP-Server"},
       {"consultant=v0 fiori_url=v2 language= rdp_host=v3 sid=V1"}},
      {"en",
       {QString::fromUtf8("DANIŞMAN"), "SID"},
       {"!Required column not found: Consultant. Please use the Kelmarin template."}},
      {"en", {"Foo", "Bar"}, {"!Required column not found: Consultant, SID. Please use the Kelmarin template."}},
  };
  for (const auto& c : cases) {
    // Ends with each pass of the loop and gives English back before the next case sets its own
    // language.
    LangGuard lang(c.lang);
    QStringList data;
    for (int i = 0; i < c.header.size(); ++i) data << QString("v%1").arg(i);
    const TeamSheet sheet = team_sheet_from_rows({texts(c.header), texts(data)});
    // The exclamation mark keeps an error text from being mistaken for a row in the comparison.
    const std::string got = sheet.errors.isEmpty() ? summary(sheet) : "!" + sheet.errors.join('|').toStdString();
    EXPECT_EQ(got, lines(c.expect)) << c.header.join(',').toStdString();
  }
  // The error names the missing columns in the UI language.
  LangGuard de("de");
  EXPECT_EQ(team_sheet_from_rows({texts({"x"})}).errors,
            QStringList{T("team_err_columns", {{"c", T("tpl_consultant") + ", " + T("tpl_sid")}})});
  // A sheet without any row has an error of its own, apart from the one for missing columns.
  EXPECT_EQ(team_sheet_from_rows({}).errors, QStringList{T("team_err_empty")});
}

TEST(TeamSheetRows, CellValueRules) {
  LangGuard en("en");
  // Remarks matches no field, so a value in that column neither shows up nor keeps a row alive.
  const XlsxRow header = texts({"Consultant", "SID", "Client", "User", "Language", "Remarks"});
  const QString n;  // no value
  std::vector<XlsxRow> rows = {header};
  // The consultant is trimmed, SID and language become upper case, and a client of digits is
  // padded to three places: 1 becomes 001.
  rows.push_back({text(" Ali "), text("prd"), number(1), text("jdoe"), text("de")});
  // A whole number loses its decimals, so 100.0 reads as 100, while 1.5 stays as it is. The last
  // cell is an XlsxCell without content, since n is null.
  rows.push_back({text("Ali"), text("prd"), number(100.0), number(1.5), n.isNull() ? XlsxCell{} : text(n)});
  // A client with a letter in it is not padded, and a true cell gives the user "True".
  rows.push_back({text("Ali"), text("qas"), text("12A"), boolean(true)});
  // Padding only lengthens: four digits stay four digits.
  rows.push_back({text("Ali"), text("qas"), number(1234), text("")});
  rows.push_back(texts({"", "", "", ""}));    // empty cells: skipped
  rows.push_back({});                         // no cells: skipped
  rows.push_back(texts({"Bea", QString()}));  // no SID: dropped
  rows.push_back(texts({"   ", "PRD"}));      // consultant of blanks: dropped
  rows.push_back(texts({QString(), QString(), QString(), QString(), QString(), "note"}));  // only an ignored value
  rows.push_back(texts({"Cem", "dev"}));                                                   // shorter than the header
  rows.push_back({text("Cem"), text("dev"), text(QString::fromUtf8("٣"))});                // other digits pad too
  const TeamSheet sheet = team_sheet_from_rows(rows);
  ASSERT_TRUE(sheet.errors.isEmpty());
  // Six of the eleven data rows remain, in sheet order. Dropped rows leave no error, so a user is
  // not told about them through this result.
  EXPECT_EQ(summary(sheet), lines({
                                "client=001 consultant=Ali language=DE sid=PRD user=jdoe",
                                "client=100 consultant=Ali language= sid=PRD user=1.5",
                                "client=12A consultant=Ali language= sid=QAS user=True",
                                "client=1234 consultant=Ali language= sid=QAS user=",
                                "client= consultant=Cem language= sid=DEV user=",
                                QString::fromUtf8("client=00٣ consultant=Cem language= sid=DEV user="),
                            }));
  // Nothing left after dropping: both lists empty.
  const TeamSheet none = team_sheet_from_rows({header, texts({"Bea"})});
  EXPECT_TRUE(none.rows.empty());
  EXPECT_TRUE(none.errors.isEmpty());
}

TEST(TeamTemplate, WrittenPartsHoldStylesWidthsPaneAndInstructions) {
  LangGuard en("en");
  const QString path = QDir(test::temp_dir()).filePath(QString::fromUtf8("Şablon ü.xlsx"));
  // The target already exists with other content and has a blank and non-ASCII letters in its
  // name, so the template has to replace the file and handle such a path.
  test::write_file(path, "old content");
  write_team_template(path);

  const QByteArray workbook = test::zip_member(path, "xl/workbook.xml");
  // The parts are read as raw XML because our reader returns only cell values and would not show
  // names, styles, widths or panes.
  EXPECT_TRUE(workbook.contains("<sheet name=\"Kelmarin\" sheetId=\"1\""));
  EXPECT_TRUE(workbook.contains("<sheet name=\"Instructions\" sheetId=\"2\""));
  const QString sheet = QString::fromUtf8(test::zip_member(path, "xl/worksheets/sheet1.xml"));
  // The header row stays in view while the rest scrolls: the split lies below row 1 and the lower
  // pane begins at A2.
  EXPECT_TRUE(sheet.contains(QRegularExpression("<pane ySplit=\"1\" topLeftCell=\"A2\"[^>]*state=\"frozen\"/>")))
      << sheet.toStdString();
  QStringList widths;
  // The back reference requires min and max to be the same column, so a range that covers several
  // columns does not count. The decimals are cut off, since a stored width may be slightly larger
  // than the one asked for: 24.7 counts as 24.
  for (const auto& m : QRegularExpression("<col min=\"(\\d+)\" max=\"\\1\" width=\"([0-9.]+)\"").globalMatch(sheet))
    widths << QString::number(static_cast<int>(m.captured(2).toDouble()));
  EXPECT_EQ(widths.join(','), "24,15,15,15,15,15,15,24,15,15,15,24,24,24,15,15");
  EXPECT_FALSE(sheet.contains("<row r=\"2\""));  // no data rows
  // Every header cell carries the one header style: bold white on 0F6E60, centred vertically.
  EXPECT_EQ(sheet.count(QRegularExpression("<c r=\"[A-P]1\" s=\"1\"")), 16);
  const QString styles = QString::fromUtf8(test::zip_member(path, "xl/styles.xml"));
  EXPECT_TRUE(styles.contains(QRegularExpression("<font><b/><sz val=\"11\"/><color rgb=\"FFFFFFFF\"/>")));
  EXPECT_TRUE(styles.contains("<patternFill patternType=\"solid\"><fgColor rgb=\"FF0F6E60\"/>"));
  EXPECT_TRUE(styles.contains("<alignment vertical=\"center\"/>"));
  EXPECT_TRUE(styles.contains(QRegularExpression("<font><b/><sz val=\"13\"/>")));

  const QString info = QString::fromUtf8(test::zip_member(path, "xl/worksheets/sheet2.xml"));
  // Allows decimals after 110 for the same reason as with the widths above.
  EXPECT_TRUE(info.contains(QRegularExpression("<col min=\"1\" max=\"1\" width=\"110[.0-9]*\"")));
  EXPECT_TRUE(info.contains("<c r=\"A1\" s=\"2\" t=\"s\">"));  // the title cell, bold size 13
  // One row per line of the instructions, the empty lines left as empty rows: each text
  // cell sits in the row of its line and names that line's shared string.
  QStringList strings;
  const QString sst = QString::fromUtf8(test::zip_member(path, "xl/sharedStrings.xml"));
  // The position in this list serves as the shared string index, so each string must be a single
  // text element, with or without attributes. The texts stay XML-escaped here.
  for (const auto& m : QRegularExpression("<t(?: [^>]*)?>([^<]*)</t>").globalMatch(sst)) strings << m.captured(1);
  QStringList placed;
  // Pairs the row number of a cell with its text, such as "1=" followed by the title. An index
  // outside the list gives an empty string through value(), which then fails the comparison and
  // does not crash.
  for (const auto& m : QRegularExpression("<c r=\"A(\\d+)\"[^>]*t=\"s\"[^>]*><v>(\\d+)</v>").globalMatch(info))
    placed << m.captured(1) + "=" + strings.value(m.captured(2).toInt());
  QStringList expected_lines;
  const QStringList info_lines = T("tpl_info").split('\n');
  // Nine lines, blank ones included. A translation or edit that changes the number of lines stops
  // here before the row numbers are compared.
  ASSERT_EQ(info_lines.size(), 9);
  // Blank lines are left out but still counted, so the text after one keeps its own row number.
  // toHtmlEscaped also replaces quotation marks, which stay plain in the shared strings, so these
  // are turned back.
  for (int i = 0; i < info_lines.size(); ++i)
    if (!info_lines[i].isEmpty())
      expected_lines << QString::number(i + 1) + "=" + info_lines[i].toHtmlEscaped().replace("&quot;", "\"");
  EXPECT_EQ(placed, expected_lines);

  // Read back by our reader: the header texts.
  const auto rows = read_first_worksheet(path);
  // Only the header row exists, and rows[0] below relies on it.
  ASSERT_EQ(rows.size(), 1u);
  QStringList headers;
  for (const auto& entry : rows[0].cells()) headers << entry.cell.text;
  QStringList expected;
  for (const QString& f : TEAM_FIELDS) expected << T("tpl_" + f);
  EXPECT_EQ(headers, expected);
}

// Writes in each language and reads in each, nine pairs, so a consultant can fill in a template
// from a lead who uses another language.
TEST(TeamTemplate, TranslatedTemplatesReadBackInEveryLanguage) {
  for (const char* written : {"tr", "de", "en"}) {
    QString path;
    {
      // The guard ends with this block, so nothing of the writing language is left when the file
      // is read.
      LangGuard lang(written);
      path = QDir(test::temp_dir()).filePath(QString("team_%1.xlsx").arg(written));
      write_team_template(path);
    }
    const XlsxRow header = read_first_worksheet(path).at(0);
    XlsxRow data;
    // One value for each of the 16 fields, numbered by column, so a mix-up of two columns shows in
    // the value.
    for (int i = 0; i < 16; ++i) data.push_back(text(QString("v%1").arg(i)));
    for (const char* reading : {"tr", "en", "de"}) {
      LangGuard lang(reading);
      const TeamSheet sheet = team_sheet_from_rows({header, data});
      ASSERT_EQ(sheet.rows.size(), 1u) << written << "/" << reading;
      for (int i = 0; i < 16; ++i) {
        const QString& field = TEAM_FIELDS[i];
        // These two German headers are known only while the UI speaks German, so in the other
        // languages their columns are ignored.
        const bool lost =
            QString(written) == "de" && QString(reading) != "de" && (field == "fiori_url" || field == "rdp_host");
        // A lost field must be absent from the row and not merely empty, and all others must be
        // present.
        EXPECT_EQ(sheet.rows[0].count(field) == 0, lost) << written << "/" << reading << " " << field.toStdString();
        // SID and language change to upper case and the client has its padding rule, so these
        // three need not come back as written.
        if (!lost && field != "sid" && field != "language" && field != "client") {
          EXPECT_EQ(team_value(sheet.rows[0], field), QString("v%1").arg(i));
        }
      }
    }
  }
}

TEST(TeamTemplate, LibreOfficeOpensItWithTheHeaders) {
  if (soffice().isEmpty()) GTEST_SKIP() << "soffice (LibreOffice) is not on PATH, or this is the Windows build";
  // Turkish headers contain letters outside ASCII, so the comparison also covers their encoding in
  // the file.
  LangGuard tr("tr");
  const QString path = QDir(test::temp_dir()).filePath("template.xlsx");
  write_team_template(path);
  // UTF-8 CSV of the first sheet.
  const QString csv = convert(path, "csv:Text - txt - csv (StarCalc):44,34,76,1");
  QStringList expected;
  for (const QString& f : TEAM_FIELDS) expected << T("tpl_" + f);
  // The line end and any quotation marks are removed first, since only the header texts and their
  // order count here.
  EXPECT_EQ(QString::fromUtf8(test::read_file(csv)).trimmed().remove(QLatin1Char('"')), expected.join(','));
}

TEST(TeamSheetFiles, WorkbooksByLibreOfficeAndByHand) {
  LangGuard en("en");
  // By hand: shared and inline strings, numbers, a cached formula, a sparse row.
  const QString built = QDir(test::temp_dir()).filePath("built.xlsx");
  // The shared strings are 0 Consultant, 1 SID and 2 Ayşe. B2 holds a formula whose stored result
  // prd is what gets read. Rows 3 and 4 do not exist, and B5 points to string 1, so the SID of the
  // last row is the word SID itself. It has no cell in column C, which leaves the client empty.
  test::write_file(
      built,
      test::make_workbook(
          "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
          "<c r=\"C1\" t=\"inlineStr\"><is><t>Client</t></is></c></row>"
          "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>2</v></c><c r=\"B2\" t=\"str\"><f>LOWER(\"PRD\")</f><v>prd</v></c>"
          "<c r=\"C2\"><v>1</v></c></row>"
          "<row r=\"5\"><c r=\"A5\" t=\"s\"><v>2</v></c><c r=\"B5\" t=\"s\"><v>1</v></c></row>",
          "<si><t>Consultant</t></si><si><t>SID</t></si><si><t>Ayşe</t></si>"));
  EXPECT_EQ(summary(read_team_sheet(built)), lines({QString::fromUtf8("client=001 consultant=Ayşe language= sid=PRD"),
                                                    QString::fromUtf8("client= consultant=Ayşe language= sid=SID")}));

  // Placed after the handmade workbook so that this part runs on every platform. Failures found
  // before the skip still count.
  if (soffice().isEmpty()) GTEST_SKIP() << "soffice (LibreOffice) is not on PATH, or this is the Windows build";
  const QString csv = QDir(test::temp_dir()).filePath("team.csv");
  // The header mixes a Turkish name with English ones. The line of commas is skipped and the last
  // line has no SID and is dropped, so two rows are left.
  test::write_file(csv, QString::fromUtf8("Danışman,SID,Client,User,Language,VPN address\n"
                                          "Ayşe Yılmaz,prd,1,jdoe,de,vpn.example\n"
                                          ",,,,,\n"
                                          "Ali,QAS,100,ALI,,\n"
                                          "Ali,,200,x,,\n")
                            .toUtf8());
  const QString xlsx = convert(csv, "xlsx", {"--infilter=CSV:44,34,76,1"});
  // convert returns a path even when nothing was written, so the file is checked before it is
  // read.
  ASSERT_TRUE(QFile::exists(xlsx));
  EXPECT_EQ(
      summary(read_team_sheet(xlsx)),
      lines({QString::fromUtf8("client=001 consultant=Ayşe Yılmaz language=DE sid=PRD user=jdoe vpn_url=vpn.example"),
             "client=100 consultant=Ali language= sid=QAS user=ALI vpn_url="}));
}

}  // namespace
}  // namespace kelmarin
