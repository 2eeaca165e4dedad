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
  QByteArray sheet = "<row><c t=\"inlineStr\"><is><t>Consultant</t></is></c><c t=\"inlineStr\"><is><t>SID</t></is></c>"
                     "<c r=\"XFD1\" t=\"inlineStr\"><is><t>Note</t></is></c></row>";
  for (int r = 2; r <= 200; ++r)
    sheet += "<row><c t=\"inlineStr\"><is><t>C" + QByteArray::number(r) + "</t></is></c><c t=\"inlineStr\"><is><t>PRD</t></is></c>"
             "<c r=\"XFD" + QByteArray::number(r) + "\"><v>" + QByteArray::number(r) + "</v></c></row>";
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

// A sheet part of 1 GiB that deflates to about a megabyte: an XML element repeated.
struct BombState {
  std::uint64_t size = 0;
  std::uint64_t pos = 0;
  QByteArray head = "<worksheet><sheetData>";
};

zip_int64_t bomb_source(void* user, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
  auto* s = static_cast<BombState*>(user);
  switch (cmd) {
    case ZIP_SOURCE_OPEN:
      s->pos = 0;
      return 0;
    case ZIP_SOURCE_READ: {
      const zip_uint64_t n = std::min<zip_uint64_t>(len, s->size - s->pos);
      auto* out = static_cast<char*>(data);
      zip_uint64_t i = 0;
      for (; i < n && s->pos + i < static_cast<std::uint64_t>(s->head.size()); ++i) out[i] = s->head[static_cast<qsizetype>(s->pos + i)];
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
    case ZIP_SOURCE_CLOSE:
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* st = static_cast<zip_stat_t*>(data);
      zip_stat_init(st);
      st->size = s->size;
      st->valid |= ZIP_STAT_SIZE;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
      return 0;
    case ZIP_SOURCE_FREE:
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
      return -1;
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
    const test::ZipMembers parts = test::workbook_parts(
        "<sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/>",
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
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
