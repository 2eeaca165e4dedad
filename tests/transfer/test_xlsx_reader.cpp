// The workbook reader: values of workbooks that Excel made, cell types and sparse rows,
// finding the first worksheet, the number text form, and refusing damaged input.
#include "transfer/xlsx_reader.h"

#include "test_support.h"
#include "test_xlsx_util.h"

#include <QDir>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kelmarin {
namespace {

using Kind = XlsxCell::Kind;

QString fixture(const char* name) {
  return test::fixtures_dir() + QStringLiteral("/transfer/xlsx/") + QString::fromLatin1(name);
}

// Column A of every row, as text ("-" for no value).
QStringList column_a(const std::vector<XlsxRow>& rows) {
  QStringList out;
  // The empty test comes first, so a row without cells is never indexed. A gap in column A gives
  // "-" as well, while a cell holding empty text would give "" and stay distinguishable.
  for (const XlsxRow& r : rows) out << (r.empty() || r[0].is_none() ? QStringLiteral("-") : r[0].text);
  return out;
}

// Whole values are written out in full with no exponent, however large, and negative zero loses
// its sign. Other values take the fewest digits that still give back the same double, so 1.0 / 3
// ends after sixteen threes. The literal 1e23 has no exact double; its nearest one is
// 99999999999999991611392, and that is the text expected.
TEST(XlsxNumberText, IntegralWithoutFractionOthersShortest) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.0, "0"},
      {-0.0, "0"},
      {100.0, "100"},
      {-7.0, "-7"},
      {1.5, "1.5"},
      {0.1, "0.1"},
      {1.0 / 3, "0.3333333333333333"},
      {0.0001, "0.0001"},  // fixed down to 1e-4, as the earlier program printed it
      {0.00001, "1e-05"},
      {-1.2e-20, "-1.2e-20"},
      {123456.789, "123456.789"},
      {1e15 + 0.5, "1000000000000000.5"},
      {1.2e20, "120000000000000000000"},
      {1e23, "99999999999999991611392"},  // the exact value of the double
      {std::numeric_limits<double>::infinity(), "inf"},
  };
  // The expected text is streamed as the label, since a failure inside the loop would otherwise
  // not say which entry it came from.
  for (const auto& c : cases) EXPECT_EQ(xlsx_number_text(c.value), QString::fromLatin1(c.text)) << c.text;
}

TEST(XlsxReader, ExcelMadeWorkbooks) {
  // Numbers of every size and sign (integers stay exact, others shortest).
  EXPECT_EQ(
      column_a(read_first_worksheet(fixture("excel_types11.xlsx"))),
      QStringList(
          {"0", "1", "-1", "1.2", "-1.2", "120000000", "120000000000000000000", "1.2e-20", "-120000000000000000000",
           "-1.2e-20",
           "10000000000000000159028911097599180468360808563945281389781327557747838772170381060813469985856815104",
           "1e-100"}));
  const auto bools = read_first_worksheet(fixture("excel_types02.xlsx"));
  ASSERT_EQ(bools.size(), 2u);
  EXPECT_EQ(bools[0][0].kind, Kind::Bool);
  EXPECT_TRUE(bools[0][0].boolean);
  EXPECT_FALSE(bools[1][0].boolean);
  // Besides the flag, a boolean cell carries a text form, spelled "True" or "False" with a
  // capital; column_a compares that text.
  EXPECT_EQ(column_a(bools), QStringList({"True", "False"}));

  EXPECT_EQ(column_a(read_first_worksheet(fixture("excel_simple01.xlsx"))), QStringList({"Hello", "123"}));
  EXPECT_EQ(column_a(read_first_worksheet(fixture("excel_rich_string01.xlsx"))),
            QStringList({"Foo", "Bar", "abcdefg"}));
  EXPECT_EQ(column_a(read_first_worksheet(fixture("excel_data09.xlsx"))), QStringList({"AB"}));  // formula result
  const auto inl = read_first_worksheet(fixture("excel_optimize01.xlsx"));
  EXPECT_EQ(column_a(inl), QStringList({"Hello", "123"}));
  // column_a compares text alone, so a string cell "123" would pass the check above. Kind and
  // value are checked here to prove that the cell was read as a number.
  EXPECT_EQ(inl[1][0].kind, Kind::Number);
  EXPECT_EQ(inl[1][0].number, 123.0);

  // Cells in the last column of the first and of the last row.
  const auto far = read_first_worksheet(fixture("excel_data03.xlsx"));
  // A sheet has 1048576 rows (2^20) and 16384 columns (2^14, the last being XFD). Indexes are
  // zero-based, so column XFD is index 16383 and far.back() is row 1048576.
  ASSERT_EQ(far.size(), 1048576u);
  ASSERT_EQ(far[0].size(), 16384u);
  EXPECT_EQ(far[0][16383].text, "123");
  EXPECT_TRUE(far[0][0].is_none());
  // Rows missing from the file still take a place in the result as empty rows, which keeps the
  // index equal to the row number minus one.
  EXPECT_TRUE(far[1].empty());
  EXPECT_EQ(far.back()[16383].text, "456");
}

TEST(XlsxReader, CellTypesAndPositions) {
  // The rows mix explicit and implied positions: row 2 is left out, and the last row has no number
  // and so follows row 3 as row 4. Its cells have no references either and fill columns A and B.
  const QByteArray sheet =
      "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c><c r=\"C1\" t=\"inlineStr\"><is><t> in </t></is></c>"
      "<c t=\"b\"><v>0</v></c></row>"                          // no reference: the column after C
      "<row r=\"3\" spans=\"1:4\"><c r=\"B3\"><f>1/0</f></c>"  // formula without a saved value
      "<c r=\"C3\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c><c r=\"D3\" s=\"2\"/></row>"
      "<row><c><v>4.0</v></c><c t=\"str\"><f>A4&amp;\"x\"</f><v>4x</v></c></row>";  // row 4
  // Shared strings are numbered from zero, so the value 1 in A1 picks the second item. Its two
  // formatted runs are joined, "Da" and "nışman" making "Danışman", while the phonetic text "PH"
  // in rPh must stay out of the result.
  const QByteArray shared =
      "<si><t>zero</t></si><si><r><t>Da</t></r><r><rPr><b/></rPr><t>nışman</t></r><rPh><t>PH</t></rPh></si>";
  const auto rows = read_first_worksheet_data(test::make_workbook(sheet, shared));
  ASSERT_EQ(rows.size(), 4u);
  // A1 and C1 are given, B1 is a gap, and the cell without a reference lands in D1, so the row is
  // four cells long.
  ASSERT_EQ(rows[0].size(), 4u);
  EXPECT_EQ(rows[0][0].text, QStringLiteral("Danışman"));
  EXPECT_TRUE(rows[0][1].is_none());
  EXPECT_EQ(rows[0][2].text, " in ");
  EXPECT_EQ(rows[0][3].kind, Kind::Bool);
  EXPECT_EQ(rows[0][3].text, "False");
  EXPECT_TRUE(rows[1].empty());
  ASSERT_EQ(rows[2].size(), 3u);  // the styled blank D3 holds nothing
  // B3 has a formula but no saved value. It reads as no value, because formulas are not
  // calculated; it still counts towards the length since C3 lies to its right.
  EXPECT_TRUE(rows[2][1].is_none());
  EXPECT_EQ(rows[2][2].kind, Kind::Error);
  EXPECT_EQ(rows[2][2].text, "#DIV/0!");
  ASSERT_EQ(rows[3].size(), 2u);
  // The number is normalised rather than copied, so "4.0" in the file becomes "4". The neighbour
  // shows the saved result "4x", not its formula.
  EXPECT_EQ(rows[3][0].text, "4");
  EXPECT_EQ(rows[3][1].text, "4x");
}

// The order of the sheet elements decides, not the sheetId and not the member name: both of those
// would pick "one" here. Each candidate goes through its r:id to a relationship, whose type tells
// a worksheet from a chart sheet.
TEST(XlsxReader, FirstWorksheetInWorkbookOrder) {
  const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  // A chart sheet comes first, then the worksheet stored as sheet2 (named by an absolute
  // target); sheet1 is listed last.
  test::ZipMembers parts = test::workbook_parts(
      "<sheet name=\"Chart\" sheetId=\"3\" r:id=\"rId3\"/><sheet name=\"Two\" sheetId=\"2\" r:id=\"rId2\"/>"
      "<sheet name=\"One\" sheetId=\"1\" r:id=\"rId1\"/>",
      "<Relationship Id=\"rId1\" Type=\"" + rel +
          "worksheet\" Target=\"worksheets/sheet1.xml\"/>"
          "<Relationship Id=\"rId2\" Type=\"" +
          rel +
          "worksheet\" Target=\"/xl/worksheets/sheet2.xml\"/>"
          "<Relationship Id=\"rId3\" Type=\"" +
          rel + "chartsheet\" Target=\"chartsheets/sheet1.xml\"/>");
  parts.push_back(
      {"xl/worksheets/sheet1.xml",
       "<worksheet><sheetData><row><c t=\"inlineStr\"><is><t>one</t></is></c></row></sheetData></worksheet>"});
  parts.push_back(
      {"xl/worksheets/sheet2.xml",
       "<worksheet><sheetData><row><c t=\"inlineStr\"><is><t>two</t></is></c></row></sheetData></worksheet>"});
  // The chart sheet's part is really in the archive, so it has to be passed over for its type and
  // not because its member is absent.
  parts.push_back({"xl/chartsheets/sheet1.xml", "<chartsheet/>"});
  EXPECT_EQ(column_a(read_first_worksheet_data(test::make_zip(parts))), QStringList({"two"}));

  // An empty worksheet has no rows.
  EXPECT_TRUE(read_first_worksheet_data(test::make_workbook("")).empty());
}

TEST(XlsxReader, RefusesWhatIsNoReadableWorkbook) {
  const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  // The chart sheet's target is not added to the archive, yet the expected message is "no
  // worksheet" and not one about a damaged part.
  test::ZipMembers charts_only = test::workbook_parts(
      "<sheet name=\"C\" sheetId=\"1\" r:id=\"rId1\"/>",
      "<Relationship Id=\"rId1\" Type=\"" + rel + "chartsheet\" Target=\"chartsheets/sheet1.xml\"/>");
  // Each message is a prefix of the expected error, so details may follow it. The last cases sit
  // just past a limit: XFE is column 16385, one beyond XFD, and 1048577 is one beyond the last
  // row. Shared string 5 is asked of a table with one item.
  const struct {
    const char* what;
    QByteArray bytes;
    const char* message;
  } cases[] = {
      {"empty file", QByteArray(), "not an XLSX workbook"},
      {"not a zip", QByteArray("PK\x03\x04 this is not really an archive"), "not an XLSX workbook"},
      {"zip without workbook", test::make_zip({{"a.txt", "hello"}}), "not an XLSX workbook"},
      {"no worksheet", test::make_zip(charts_only), "no worksheet"},
      {"broken XML", test::make_workbook("<row><c><v>1</v></row>"), "damaged part xl/worksheets/sheet1.xml"},
      {"DTD",
       test::make_zip(
           {{"[Content_Types].xml", "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"aaaa\">]><x/>"},
            {"xl/workbook.xml", "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"aaaa\">]><workbook>&a;</workbook>"}}),
       "damaged part xl/workbook.xml"},
      {"shared string out of range", test::make_workbook("<row><c t=\"s\"><v>5</v></c></row>", "<si><t>x</t></si>"),
       "damaged shared string"},
      {"bad number", test::make_workbook("<row><c><v>12abc</v></c></row>"), "damaged number"},
      {"bad reference", test::make_workbook("<row><c r=\"XFE1\"><v>1</v></c></row>"), "damaged cell reference"},
      {"row beyond the sheet", test::make_workbook("<row r=\"1048577\"><c><v>1</v></c></row>"), "damaged row number"},
  };
  for (const auto& c : cases) {
    // ADD_FAILURE records the failure without leaving the test, so the remaining cases still run.
    // An exception of a type other than XlsxError is not caught here and would end the loop.
    try {
      read_first_worksheet_data(c.bytes);
      ADD_FAILURE() << c.what << " was read";
    } catch (const XlsxError& e) {
      EXPECT_TRUE(e.message().startsWith(QLatin1String(c.message))) << c.what << ": " << e.what();
    }
  }

  // A file that cannot be opened raises the same type as damaged content, so one handler covers
  // both. The message is not checked.
  EXPECT_THROW(read_first_worksheet(QDir(test::temp_dir()).filePath("missing.xlsx")), XlsxError);
}

}  // namespace
}  // namespace kelmarin
