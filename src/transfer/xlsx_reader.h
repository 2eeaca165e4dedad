#pragma once
// A small reader of XLSX workbooks: the cell values of the first worksheet, in workbook
// order, as the file stores them (cached results for formulas). Workbooks come from
// outside, so every part is inflated under a size cap that is checked against the ZIP
// directory and again while inflating, its markup is checked before the XML parser reads
// it, and the number of cells is capped too.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <vector>

namespace kelmarin {

// A workbook that cannot be opened or read: missing file, not a ZIP archive, no
// worksheet, damaged XML, or over the caps. The message is technical English detail that
// callers put into a UI text (team_err_read).
class XlsxError : public std::runtime_error {
 public:
  explicit XlsxError(const QString& message) : std::runtime_error(message.toStdString()) {}
  QString message() const { return QString::fromUtf8(what()); }
};

struct XlsxLimits {
  std::int64_t max_part_bytes = std::int64_t{64} << 20;    // one unpacked part
  std::int64_t max_total_bytes = std::int64_t{256} << 20;  // all parts read, unpacked
  std::int64_t max_cells = 2'000'000;                      // cells holding a value, shared strings included
  // Markup the XML parser would take time out of all proportion for: one start tag's
  // length in characters, the attributes of one element, the namespace declarations in
  // scope at once. Real workbooks stay far below.
  std::int64_t max_tag_length = std::int64_t{1} << 20;
  std::int64_t max_attributes = 64;
  std::int64_t max_namespaces = 64;
};

struct XlsxCell {
  enum class Kind : std::uint8_t { None, Number, Text, Bool, Error };
  Kind kind = Kind::None;
  // Text and Error: the stored text. Number: its plain text form (xlsx_number_text).
  // Bool: "True" or "False".
  QString text;
  double number = 0.0;
  bool boolean = false;

  bool is_none() const { return kind == Kind::None; }
};

// One row, column A at index 0. Only cells with a value are held, so a row with one cell
// far to the right costs one cell; the others read as None.
class XlsxRow {
 public:
  struct Entry {
    std::size_t column;  // 0 for column A
    XlsxCell cell;
  };

  XlsxRow() = default;
  // Cells from column A on.
  XlsxRow(std::initializer_list<XlsxCell> cells);
  // Cells at their columns in any order: of several for one column the last counts, and
  // cells without a value are dropped.
  explicit XlsxRow(std::vector<Entry> entries);

  // Adds a cell at column size().
  void push_back(XlsxCell cell);
  // One past the last column given a cell; 0 for a row without cells.
  std::size_t size() const { return width_; }
  bool empty() const { return width_ == 0; }
  // The cell at a column; None where the row holds none.
  const XlsxCell& operator[](std::size_t column) const;
  // The cells with a value, by column.
  const std::vector<Entry>& cells() const { return cells_; }

 private:
  std::vector<Entry> cells_;
  std::size_t width_ = 0;
};

// The rows of the first worksheet from row 1 to its last row element, rows without cells
// included (empty rows). Throws XlsxError.
std::vector<XlsxRow> read_first_worksheet(const QString& path, const XlsxLimits& limits = {});
// The same on the bytes of a workbook file.
std::vector<XlsxRow> read_first_worksheet_data(const QByteArray& bytes, const XlsxLimits& limits = {});

// The plain text form of a number: integral values as decimal digits without ".0"
// (exactly, however large), others in the shortest form that reads back as the same
// double, fixed for exponents -4..15 and as "1.5e-07" outside.
QString xlsx_number_text(double value);

}  // namespace kelmarin
