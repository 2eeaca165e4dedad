// Reading a team workbook of 10,000 rows, beside a floor measured in the same run:
// inflating the same parts with libzip and one bare QXmlStreamReader pass over them.
// Counter x_floor = time of the read / time of the floor.
// Reading a hostile sheet whose markup sits at the reader's caps (attributes of one
// element, namespace declarations in scope), beside a bare QXmlStreamReader pass over a
// plain sheet part of the same size: x_floor = read / floor.
#include "transfer/team_workbook.h"
#include "transfer/xlsx_reader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <benchmark/benchmark.h>
#include <zip.h>

#include <chrono>
#include <stdexcept>
#include <vector>

using namespace kelmarin;

namespace {

// floor_pass() looks these members up by name, so each must be one that team_workbook() writes.
const char* const kParts[] = {"_rels/.rels", "xl/_rels/workbook.xml.rels", "xl/workbook.xml", "xl/sharedStrings.xml",
                              "xl/worksheets/sheet1.xml"};

// Builds the archive in memory: libzip writes it into a buffer source, which is then read back as
// one QByteArray. The members' bytes are handed over without a copy, so the vector must live until
// zip_close() has read them.
QByteArray make_zip(const std::vector<std::pair<const char*, QByteArray>>& members) {
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &err);
  zip_t* z = zip_open_from_source(out, ZIP_TRUNCATE, &err);
  // zip_close() gives up the archive's hold on the source. This extra reference keeps the finished
  // bytes readable afterwards, and zip_source_free() below releases it.
  zip_source_keep(out);
  for (const auto& [name, bytes] : members)
    zip_file_add(z, name, zip_source_buffer(z, bytes.constData(), bytes.size(), 0), 0);
  if (zip_close(z) != 0) throw std::runtime_error("zip_close");
  zip_stat_t st;
  zip_source_open(out);
  zip_source_stat(out, &st);
  QByteArray result(static_cast<qsizetype>(st.size), '\0');
  zip_source_read(out, result.data(), st.size);
  zip_source_close(out);
  zip_source_free(out);
  return result;
}

// A filled workbook as a spreadsheet program writes it: shared strings, numbers, refs.
QByteArray team_workbook(int rows) {
  // Ends in a slash so that a relationship type can be appended to it. The workbook's xmlns:r
  // needs the same text without the slash, hence chopped(1).
  const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  const QByteArray main = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
  const QStringList headers = {"Consultant", "SID",      "Client",      "User",
                               "Password",   "Language", "VPN address", "Fiori URL"};
  // The table and the sheet grow in step, because a cell refers to a string by its position in the
  // table. The eight headers take positions 0 to 7, so header cell C1 holds 2.
  QByteArray sst = "<sst " + main + ">";
  for (const QString& h : headers) sst += "<si><t>" + h.toUtf8() + "</t></si>";
  QByteArray sheet = "<worksheet " + main + "><sheetData><row r=\"1\">";
  for (int c = 0; c < headers.size(); ++c)
    sheet += "<c r=\"" + QByteArray(1, char('A' + c)) + "1\" t=\"s\"><v>" + QByteArray::number(c) + "</v></c>";
  sheet += "</row>";
  // Position of the next string to be appended: 8 after the headers. Each data row adds seven, so
  // row 2 uses 8 to 14 and row 3 starts at 15.
  int next = headers.size();
  // Row 1 is the header, so the data runs from row 2 to rows + 1: 10,000 rows end at row 10,001.
  for (int r = 2; r <= rows + 1; ++r) {
    const QByteArray n = QByteArray::number(r);
    sheet += "<row r=\"" + n + "\">";
    // The remainders repeat 50 consultants and 7 hosts over the rows, but every text cell still
    // gets its own table entry. With 10,000 rows the table holds 8 + 7 * 10,000 = 70,008 strings.
    const QByteArray texts[] = {"Consultant " + QByteArray::number(r % 50),
                                "PRD",
                                "",
                                "USER" + n,
                                "Init" + n + "!",
                                "DE",
                                "vpn" + QByteArray::number(r % 7) + ".example",
                                "https://flp.example/" + n};
    for (int c = 0; c < headers.size(); ++c) {
      const QByteArray ref = QByteArray(1, char('A' + c)) + n;
      // The client is a plain number without t="s": row 2 gets 100 + 2 % 3 = 102. It adds no
      // string, so next must not move, and the empty text at index 2 only keeps the array aligned
      // with the columns.
      if (c == 2) {
        sheet += "<c r=\"" + ref + "\"><v>" + QByteArray::number(100 + r % 3) + "</v></c>";
        continue;
      }
      sst += "<si><t>" + texts[c] + "</t></si>";
      sheet += "<c r=\"" + ref + "\" t=\"s\"><v>" + QByteArray::number(next++) + "</v></c>";
    }
    sheet += "</row>";
  }
  sheet += "</sheetData></worksheet>";
  sst += "</sst>";
  return make_zip({
      {"_rels/.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
       "Id=\"rId1\" Type=\"" +
           rel + "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
      {"xl/workbook.xml", "<workbook " + main + " xmlns:r=\"" + rel.chopped(1) +
                              "\"><sheets><sheet name=\"Kelmarin\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
       "Id=\"rId1\" Type=\"" +
           rel + "worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + rel +
           "sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
      {"xl/sharedStrings.xml", sst},
      {"xl/worksheets/sheet1.xml", sheet},
  });
}

// dir owns the folder on disk and deletes it with the fixture, so path is good only while the
// fixture lives.
struct Fixture {
  QTemporaryDir dir;
  QString path;
  QByteArray bytes;
  Fixture() {
    bytes = team_workbook(10'000);
    path = dir.filePath("team.xlsx");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
  }
};
Fixture& fixture() {
  static Fixture f;
  return f;
}

// The floor: open the archive, inflate each part and run a bare XML pass over it.
void floor_pass(const QString& path) {
  QFile file(path);
  file.open(QIODevice::ReadOnly);
  const QByteArray bytes = file.readAll();
  zip_error_t err;
  zip_error_init(&err);
  // The source reads straight from bytes, which must therefore outlive z.
  zip_source_t* src = zip_source_buffer_create(bytes.constData(), bytes.size(), 0, &err);
  zip_t* z = zip_open_from_source(src, ZIP_RDONLY, &err);
  std::size_t tokens = 0;
  for (const char* name : kParts) {
    zip_stat_t st;
    zip_stat(z, name, 0, &st);
    QByteArray part(static_cast<qsizetype>(st.size), '\0');
    zip_file_t* f = zip_fopen_index(z, st.index, 0);
    zip_fread(f, part.data(), st.size);
    zip_fclose(f);
    QXmlStreamReader xml(part);
    while (!xml.atEnd()) {
      xml.readNext();
      ++tokens;
    }
  }
  // Closes without writing and releases src as well, so this function, unlike make_zip(), needs no
  // zip_source_free().
  zip_discard(z);
  benchmark::DoNotOptimize(tokens);
}

double seconds_of(void (*fn)(const QString&), const QString& path, int reps) {
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < reps; ++i) fn(path);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / reps;
}

void BM_floor_inflate_and_xml_pass(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) floor_pass(f.path);
}
BENCHMARK(BM_floor_inflate_and_xml_pass)->Unit(benchmark::kMillisecond);

void BM_read_team_sheet_10000_rows(benchmark::State& state) {
  Fixture& f = fixture();
  // Measured here rather than taken from the floor benchmark, so the ratio also comes out when a
  // filter runs this benchmark alone.
  const double floor = seconds_of(floor_pass, f.path, 5);
  std::size_t rows = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const TeamSheet sheet = read_team_sheet(f.path);
    rows = sheet.rows.size();
    benchmark::DoNotOptimize(sheet);
  }
  // Seconds per read, the unit of floor: 0.9 s over 3 iterations is 0.3, and with a floor of 0.2
  // x_floor is 1.5.
  const double each = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() /
                      static_cast<double>(state.iterations());
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["x_floor"] = each / floor;
}
BENCHMARK(BM_read_team_sheet_10000_rows)->Unit(benchmark::kMillisecond);

// 16 MiB of elements, each with the most attributes one may have, every name prefixed,
// under the most namespace declarations that may be in scope.
QByteArray hostile_sheet(qsizetype size) {
  // Taken from the reader's default limits, so the sheet follows the caps when they change.
  const XlsxLimits caps;
  QByteArray root = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
  // Starts at 1 because the default xmlns on the root is already one declaration: a cap of 4 gives
  // p1 to p3.
  for (int i = 1; i < caps.max_namespaces; ++i)
    root += " xmlns:p" + QByteArray::number(i) + "=\"urn:" + QByteArray::number(i) + "\"";
  root += "><sheetData>";
  QByteArray element = "<p1:x";
  // The numbered names keep the attributes distinct, since XML allows no duplicates in one
  // element.
  for (int i = 0; i < caps.max_attributes; ++i) element += " p1:a" + QByteArray::number(i) + "=\"\"";
  element += "/>";
  QByteArray sheet = root;
  sheet.reserve(size + element.size() + 64);
  while (sheet.size() < size) sheet += element;
  return sheet + "</sheetData></worksheet>";
}

QByteArray plain_sheet(qsizetype size) {
  QByteArray sheet = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
  sheet.reserve(size + 64);
  for (int r = 1; sheet.size() < size; ++r)
    sheet += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) + "\"><v>1</v></c></row>";
  return sheet + "</sheetData></worksheet>";
}

void BM_read_hostile_sheet_at_the_caps_16MiB(benchmark::State& state) {
  const qsizetype size = qsizetype{16} << 20;
  const QByteArray plain = plain_sheet(size);
  const auto t_floor = std::chrono::steady_clock::now();
  std::size_t tokens = 0;
  // Two passes, averaged by the / 2 below; the two numbers must change together.
  for (int i = 0; i < 2; ++i) {
    QXmlStreamReader xml(plain);
    while (!xml.atEnd()) {
      xml.readNext();
      ++tokens;
    }
  }
  benchmark::DoNotOptimize(tokens);
  const double floor = std::chrono::duration<double>(std::chrono::steady_clock::now() - t_floor).count() / 2;

  const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  // The sheet has no cells with text, so this archive needs no shared strings part. It stays in
  // memory, and the read below is given the bytes, not a path.
  const QByteArray workbook = make_zip({
      {"_rels/.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
       "Id=\"rId1\" Type=\"" +
           rel + "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
      {"xl/workbook.xml", "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"" +
                              rel.chopped(1) +
                              "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
       "Id=\"rId1\" Type=\"" +
           rel + "worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
      {"xl/worksheets/sheet1.xml", hostile_sheet(size)},
  });
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(read_first_worksheet_data(workbook));
  const double each = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() /
                      static_cast<double>(state.iterations());
  state.counters["x_floor"] = each / floor;
}
// A fixed count makes the library run the function once, without trial runs that would build both
// 16 MiB sheets again.
BENCHMARK(BM_read_hostile_sheet_at_the_caps_16MiB)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
