// Workbooks from outside: the reader and the team rows built from what it returns must
// neither crash nor misbehave on arbitrary bytes. Small caps keep each input fast.
#include "transfer/team_workbook.h"
#include "transfer/xlsx_reader.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  kelmarin::XlsxLimits limits;
  limits.max_part_bytes = 1 << 20;
  limits.max_total_bytes = 4 << 20;
  limits.max_cells = 100'000;
  try {
    const auto rows = kelmarin::read_first_worksheet_data(bytes, limits);
    (void)kelmarin::team_sheet_from_rows(rows);
  } catch (const kelmarin::XlsxError&) {
  }
  return 0;
}
