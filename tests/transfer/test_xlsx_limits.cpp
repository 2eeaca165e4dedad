// A workbook is a ZIP file from outside: parts over the size caps, whether the directory
// says so or hides it, and sheets with too many cells are refused as unreadable, without
// unpacking them into memory.
#include "app/texts.h"
#include "transfer/team_workbook.h"
#include "transfer/xlsx_reader.h"

#include "test_support.h"
#include "test_xlsx_util.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringEncoder>

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <cstring>

namespace kelmarin {
namespace {

QString refusal(const QByteArray& bytes, const XlsxLimits& limits) {
  try {
    read_first_worksheet_data(bytes, limits);
  } catch (const XlsxError& e) {
    return e.message();
  }
  return QStringLiteral("(read)");
}

// A sheet of `rows` one-cell rows.
QByteArray rows_xml(int rows) {
  QByteArray out;
  for (int i = 0; i < rows; ++i) out += "<row><c><v>7</v></c></row>";
  return out;
}

TEST(XlsxLimits, PartsAndCellsOverTheCaps) {
  const QByteArray sheet = rows_xml(2000);  // about 52 KB unpacked, 2000 cells
  const QByteArray bytes = test::make_workbook(sheet);
  EXPECT_EQ(refusal(bytes, {}), "(read)");

  XlsxLimits small_part;
  small_part.max_part_bytes = 20'000;
  XlsxLimits small_total;
  small_total.max_total_bytes = 30'000;
  XlsxLimits few_cells;
  few_cells.max_cells = 1'999;
  XlsxLimits enough_cells;
  enough_cells.max_cells = 2'000;
  EXPECT_EQ(refusal(bytes, enough_cells), "(read)");

  // The directory tells the truth, then it understates the sheet's size: both refused.
  QByteArray lying = bytes;
  test::set_declared_size(lying, "xl/worksheets/sheet1.xml", 100);
  for (const QByteArray* b : std::initializer_list<const QByteArray*>{&bytes, &lying}) {
    EXPECT_EQ(refusal(*b, small_part), "the workbook is too large to read");
    EXPECT_EQ(refusal(*b, small_total), "the workbook is too large to read");
    EXPECT_EQ(refusal(*b, few_cells), "the workbook is too large to read");
  }
  // Shared strings count as cells.
  QByteArray items;
  for (int i = 0; i < 2000; ++i) items += "<si><t>s</t></si>";
  EXPECT_EQ(refusal(test::make_workbook("<row><c t=\"s\"><v>0</v></c></row>", items), few_cells),
            "the workbook is too large to read");

  // The team reader passes a refusal on; the dialog shows it with the read error.
  const QString path = QDir(test::temp_dir()).filePath("lying.xlsx");
  test::write_file(path, test::make_workbook("<row><c><v>7</v></c><c><v>1 2</v></c></row>"));
  try {
    read_team_sheet(path);
    ADD_FAILURE() << "read";
  } catch (const std::exception& e) {
    EXPECT_EQ(team_read_error_text(e), T("team_err_read", {{"e", "damaged number cell"}}));
  }
}

TEST(XlsxLimits, CellsFarRightOrFarDownCostOnlyThemselves) {
  // 200 rows with a note in the last column, XFD: 3.3 million cells if the gaps counted.
  QByteArray sheet =
      "<row><c t=\"inlineStr\"><is><t>Consultant</t></is></c><c t=\"inlineStr\"><is><t>SID</t></is></c>"
      "<c r=\"XFD1\" t=\"inlineStr\"><is><t>Note</t></is></c></row>";
  for (int r = 2; r <= 200; ++r)
    sheet += "<row><c t=\"inlineStr\"><is><t>C" + QByteArray::number(r) +
             "</t></is></c><c t=\"inlineStr\"><is><t>PRD</t></is></c>"
             "<c r=\"XFD" +
             QByteArray::number(r) + "\"><v>" + QByteArray::number(r) + "</v></c></row>";
  const QByteArray bytes = test::make_workbook(sheet);
  EXPECT_LT(bytes.size(), 10'000);
  const QString path = QDir(test::temp_dir()).filePath("far_right.xlsx");
  test::write_file(path, bytes);
  const TeamSheet team = read_team_sheet(path);
  EXPECT_TRUE(team.errors.isEmpty());
  ASSERT_EQ(team.rows.size(), 199u);
  EXPECT_EQ(team_value(team.rows.back(), "consultant"), "C200");

  XlsxLimits exact;
  exact.max_cells = 600;
  const auto rows = read_first_worksheet_data(bytes, exact);
  ASSERT_EQ(rows.size(), 200u);
  EXPECT_EQ(rows[199].size(), 16384u);
  EXPECT_EQ(rows[199][16383].text, "200");
  EXPECT_TRUE(rows[199][100].is_none());
  exact.max_cells = 599;
  EXPECT_EQ(refusal(bytes, exact), "the workbook is too large to read");

  // The last row of the sheet, and cells given out of order or twice: the last one counts.
  const auto far = read_first_worksheet_data(
      test::make_workbook("<row r=\"1048576\"><c r=\"C1048576\"><v>3</v></c><c r=\"A1048576\"><v>1</v></c>"
                          "<c r=\"C1048576\"><v>4</v></c></row>"),
      exact);
  ASSERT_EQ(far.size(), 1048576u);
  EXPECT_TRUE(far[0].empty());
  ASSERT_EQ(far.back().cells().size(), 2u);
  EXPECT_EQ(far.back()[0].text, "1");
  EXPECT_EQ(far.back()[2].text, "4");
  EXPECT_EQ(far.back().size(), 3u);
}

// A workbook whose sheet part is exactly the given bytes.
QByteArray workbook_with_sheet(const QByteArray& sheet_part) {
  test::ZipMembers parts =
      test::workbook_parts("<sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/>",
                           "<Relationship Id=\"rId1\" "
                           "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                           "Target=\"worksheets/sheet1.xml\"/>");
  parts.push_back({"xl/worksheets/sheet1.xml", sheet_part});
  return test::make_zip(parts);
}

// `count` attributes named prefix0, prefix1, ...
QByteArray attributes(int count, const char* prefix = "a", int from = 0) {
  QByteArray out;
  for (int i = from; i < from + count; ++i) out += QByteArray(" ") + prefix + QByteArray::number(i) + "=\"u\"";
  return out;
}

TEST(XlsxLimits, ElementsTheParserWouldTakeMinutesForAreRefused) {
  const QByteArray main = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
  const auto sheet = [&](const QByteArray& root_attributes, const QByteArray& data, const char* encoding = "UTF-8") {
    return "<?xml version=\"1.0\" encoding=\"" + QByteArray(encoding) + "\"?><worksheet " + main + root_attributes +
           "><sheetData>" + data + "</sheetData></worksheet>";
  };
  const QByteArray cell = "<row><c r=\"A1\"><v>7</v></c></row>";
  const QByteArray ns = " xmlns:p";
  struct Case {
    const char* what;
    QByteArray part;
    const char* refusal;  // nullptr: read
  };
  const std::vector<Case> cases = {
      // 40,000 attributes in about 90 KB of workbook: seconds in the parser, minutes at 200,000.
      {"40,000 attributes", sheet("", "<row><c r=\"A1\"" + attributes(40'000) + "><v>7</v></c></row>"),
       "an element with too many attributes"},
      {"64 attributes", sheet("", "<row><c r=\"A1\"" + attributes(63) + "><v>7</v></c></row>"), nullptr},
      {"65 attributes", sheet("", "<row><c r=\"A1\"" + attributes(64) + "><v>7</v></c></row>"),
       "an element with too many attributes"},
      // Declarations count while in scope: nested they add up, side by side they do not.
      {"declarations nested",
       sheet(attributes(40, ns), "<row" + attributes(24, ns, 40) + ">" + "<c r=\"A1\"><v>7</v></c></row>"),
       "too many namespace declarations"},
      {"declarations side by side",
       sheet(attributes(39, ns), "<row" + attributes(24, ns, 40) + "><c r=\"A1\"><v>7</v></c></row><row" +
                                     attributes(24, ns, 40) + "/><row" + attributes(24, ns, 40) + "/>"),
       nullptr},
      // '>', '=' and whole tags inside quotes, comments, CDATA and instructions are no markup.
      {"markup in values, comments, CDATA and instructions",
       sheet(" x=\"a>b" + QByteArray(200, '=') + "\" y='\">'",
             "<!-- <c" + attributes(100) + "> --><?pi" + attributes(100) +
                 "?><row><c r=\"A1\" t=\"inlineStr\"><is><t><![CDATA[<c" + attributes(100) + ">]]></t></is></c></row>"),
       nullptr},
      {"a document type declaration", "<?xml version=\"1.0\"?><!DOCTYPE worksheet><worksheet " + main + "/>",
       "a document type declaration"},
      // Parsed in another encoding than the bytes' layout shows, the part would escape the check.
      {"UTF-7 declared", "<?xml version=\"1.0\" encoding=\"UTF-7\"?>+ADw-worksheet/+AD4-", "an unsupported encoding"},
      {"UTF-16 declared on UTF-8 bytes", "<?xml version=\"1.0\" encoding=\"utf-16\"?><worksheet/>",
       "an unsupported encoding"},
  };
  for (const Case& c : cases) {
    const QString expected =
        c.refusal ? "damaged part xl/worksheets/sheet1.xml: " + QString::fromLatin1(c.refusal) : "(read)";
    EXPECT_EQ(refusal(workbook_with_sheet(c.part), {}).toStdString(), expected.toStdString()) << c.what;
  }

  // UTF-16 parts are checked in their own units.
  QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
  for (const int count : {63, 64}) {
    const QByteArray part =
        utf16(QString::fromLatin1(sheet("", "<row><c r=\"A1\"" + attributes(count) + "><v>7</v></c></row>", "UTF-16")));
    EXPECT_EQ(refusal(workbook_with_sheet(part), {}).toStdString(),
              count == 63 ? "(read)" : "damaged part xl/worksheets/sheet1.xml: an element with too many attributes");
  }
  const auto read =
      read_first_worksheet_data(workbook_with_sheet(QByteArray(utf16(QString::fromLatin1(sheet("", cell, "UTF-16"))))));
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0][0].text, "7");

  // A start tag is capped in length too, a long value in text is not.
  XlsxLimits short_tags;
  short_tags.max_tag_length = 1000;
  const QByteArray long_value = "<row><c r=\"A1\" x=\"" + QByteArray(990, 'x') + "\"><v>7</v></c></row>";
  EXPECT_EQ(refusal(workbook_with_sheet(sheet("", long_value)), short_tags),
            "damaged part xl/worksheets/sheet1.xml: an overlong start tag");
  const QByteArray long_text =
      "<row><c r=\"A1\" t=\"inlineStr\"><is><t>" + QByteArray(5000, 'x') + "</t></is></c></row>";
  EXPECT_EQ(refusal(workbook_with_sheet(sheet("", long_text)), short_tags), "(read)");
}

// A sheet part of 1 GiB that deflates to about a megabyte: an XML element repeated.
struct BombState {
  std::uint64_t size = 0;
  std::uint64_t pos = 0;
  QByteArray head = "<worksheet><sheetData>";
};

zip_int64_t bomb_source(void* user, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
  auto* s = static_cast<BombState*>(user);
  switch (cmd) {
    case ZIP_SOURCE_OPEN: s->pos = 0; return 0;
    case ZIP_SOURCE_READ: {
      const zip_uint64_t n = std::min<zip_uint64_t>(len, s->size - s->pos);
      auto* out = static_cast<char*>(data);
      zip_uint64_t i = 0;
      for (; i < n && s->pos + i < static_cast<std::uint64_t>(s->head.size()); ++i)
        out[i] = s->head[static_cast<qsizetype>(s->pos + i)];
      // "<x/>" from here on, in phase with the start of the element run.
      static const char pattern[] = "<x/><x/><x/><x/>";
      while (i < n) {
        const std::uint64_t phase = (s->pos + i - s->head.size()) % 4;
        const zip_uint64_t chunk = std::min<zip_uint64_t>(n - i, 12 - phase);
        std::memcpy(out + i, pattern + phase, chunk);
        i += chunk;
      }
      s->pos += n;
      return static_cast<zip_int64_t>(n);
    }
    case ZIP_SOURCE_CLOSE: return 0;
    case ZIP_SOURCE_STAT: {
      auto* st = static_cast<zip_stat_t*>(data);
      zip_stat_init(st);
      st->size = s->size;
      st->valid |= ZIP_STAT_SIZE;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR: return 0;
    case ZIP_SOURCE_FREE: return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default: return -1;
  }
}

// Resident memory high-water mark in KiB where the system reports it (Linux), else -1;
// the mark is reset first where that is possible.
long peak_kib(bool reset) {
  if (reset) {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
  }
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  const auto m = QRegularExpression(QStringLiteral("VmHWM:\\s+(\\d+)")).match(QString::fromLatin1(status.readAll()));
  return m.hasMatch() ? m.captured(1).toLong() : -1;
}

TEST(XlsxLimits, GigabyteSheetIsRefusedWithoutUnpackingIt) {
  const QString path = QDir(test::temp_dir()).filePath("bomb.xlsx");
  {
    const test::ZipMembers parts =
        test::workbook_parts("<sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/>",
                             "<Relationship Id=\"rId1\" "
                             "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                             "Target=\"worksheets/sheet1.xml\"/>");
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_TRUE(z);
    for (const auto& [name, bytes] : parts) {
      zip_source_t* s = zip_source_buffer(z, bytes.constData(), bytes.size(), 0);
      ASSERT_GE(zip_file_add(z, name.toUtf8().constData(), s, 0), 0);
    }
    BombState state;
    state.size = std::uint64_t{1} << 30;
    zip_source_t* bomb = zip_source_function(z, bomb_source, &state);
    const zip_int64_t at = zip_file_add(z, "xl/worksheets/sheet1.xml", bomb, 0);
    ASSERT_GE(at, 0);
    zip_set_file_compression(z, static_cast<zip_uint64_t>(at), ZIP_CM_DEFLATE, 1);
    ASSERT_EQ(zip_close(z), 0);
  }
  QByteArray bytes = test::read_file(path);
  ASSERT_LT(bytes.size(), 16 << 20);

  QByteArray lying = bytes;
  test::set_declared_size(lying, "xl/worksheets/sheet1.xml", 4096);
  const long before = peak_kib(true);
  for (const QByteArray* b : std::initializer_list<const QByteArray*>{&bytes, &lying}) {
    try {
      read_first_worksheet_data(*b);
      ADD_FAILURE() << "read";
    } catch (const XlsxError& e) {
      EXPECT_EQ(e.message(), "the workbook is too large to read");
    }
  }
  const long after = peak_kib(false);
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer holds freed blocks back in quarantine, so the high-water mark counts
  // every chunk ever read rather than the live ones.
  const bool peak_means_live = false;
#else
  const bool peak_means_live = true;
#endif
  if (peak_means_live && before >= 0 && after >= 0) {
    // Streaming: the high-water mark rises by far less than one capped part (64 MiB).
    EXPECT_LT(after - before, 32 * 1024) << "peak grew by " << (after - before) << " KiB";
  }
}

}  // namespace
}  // namespace kelmarin
