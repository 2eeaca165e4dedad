#include "transfer/xlsx_reader.h"

#include <QFile>
#include <QIODevice>
#include <QStringList>
#include <QXmlStreamReader>

#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

namespace kelmarin {

namespace {

constexpr std::int64_t kMaxRow = 1'048'576;
constexpr std::int64_t kMaxColumn = 16'384;

[[noreturn]] void fail(const QString& message) { throw XlsxError(message); }

QString too_large() { return QStringLiteral("the workbook is too large to read"); }

// Unpacked bytes of all parts read so far.
struct Budget {
  std::int64_t used = 0;
  std::int64_t declared = 0;
};

// An archive member read as a stream: the caps are checked on every chunk inflated, so a
// directory that understates a size does not matter.
class PartDevice : public QIODevice {
 public:
  PartDevice(zip_file_t* file, std::int64_t part_cap, std::int64_t total_cap, Budget& budget)
      : file_(file), part_cap_(part_cap), total_cap_(total_cap), budget_(budget) {
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  }
  ~PartDevice() override { zip_fclose(file_); }

  bool isSequential() const override { return true; }
  const QString& error() const { return error_; }

 protected:
  qint64 readData(char* data, qint64 max) override {
    if (done_ || max <= 0) return done_ ? -1 : 0;
    const zip_int64_t n = zip_fread(file_, data, static_cast<zip_uint64_t>(max));
    if (n < 0) {
      error_ = QStringLiteral("damaged archive member: ") + QString::fromUtf8(zip_file_strerror(file_));
      done_ = true;
      return -1;
    }
    if (n == 0) {
      done_ = true;
      return -1;
    }
    read_ += n;
    budget_.used += n;
    if (read_ > part_cap_ || budget_.used > total_cap_) {
      error_ = too_large();
      done_ = true;
      return -1;
    }
    return n;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  zip_file_t* file_;
  std::int64_t part_cap_;
  std::int64_t total_cap_;
  Budget& budget_;
  std::int64_t read_ = 0;
  bool done_ = false;
  QString error_;
};

struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};

class Archive {
 public:
  Archive(const void* data, std::int64_t size, const XlsxLimits& limits) : limits_(limits) {
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_buffer_create(data, static_cast<zip_uint64_t>(size), 0, &err);
    if (!src) {
      zip_error_fini(&err);
      fail(QStringLiteral("not an XLSX workbook"));
    }
    zip_t* z = zip_open_from_source(src, ZIP_RDONLY, &err);
    if (!z) {
      zip_source_free(src);
      const QString why = QString::fromUtf8(zip_error_strerror(&err));
      zip_error_fini(&err);
      fail(QStringLiteral("not an XLSX workbook (") + why + QLatin1Char(')'));
    }
    zip_error_fini(&err);
    zip_.reset(z);
  }

  bool has(const QString& name) const { return locate(name).has_value(); }

  // Opens a member for streaming; nullptr when there is none of that name.
  std::unique_ptr<PartDevice> open(const QString& name) {
    const auto index = locate(name);
    if (!index) return nullptr;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip_.get(), *index, 0, &st) != 0) fail(QStringLiteral("damaged archive"));
    if (st.valid & ZIP_STAT_SIZE) {
      if (st.size > static_cast<zip_uint64_t>(limits_.max_part_bytes)) fail(too_large());
      budget_.declared += static_cast<std::int64_t>(st.size);
      if (budget_.declared > limits_.max_total_bytes) fail(too_large());
    }
    zip_file_t* f = zip_fopen_index(zip_.get(), *index, 0);
    if (!f) fail(QStringLiteral("damaged archive member: ") + QString::fromUtf8(zip_strerror(zip_.get())));
    return std::make_unique<PartDevice>(f, limits_.max_part_bytes, limits_.max_total_bytes, budget_);
  }

 private:
  // Part names compare without regard to case, as the package format says.
  std::optional<zip_uint64_t> locate(const QString& name) const {
    const zip_int64_t i = zip_name_locate(zip_.get(), name.toUtf8().constData(), ZIP_FL_NOCASE | ZIP_FL_ENC_GUESS);
    if (i < 0) return std::nullopt;
    return static_cast<zip_uint64_t>(i);
  }

  std::unique_ptr<zip_t, ZipCloser> zip_;
  XlsxLimits limits_;
  Budget budget_;
};

// Reads the next token; a DTD (never part of a workbook) is refused, and a parse failure
// reports the device's own error first (a cap, a damaged member).
bool next(QXmlStreamReader& xml, const PartDevice& dev, const QString& part) {
  const auto token = xml.readNext();
  if (token == QXmlStreamReader::DTD) fail(QStringLiteral("damaged part ") + part);
  if (xml.hasError()) {
    if (!dev.error().isEmpty()) fail(dev.error());
    fail(QStringLiteral("damaged part ") + part + QStringLiteral(": ") + xml.errorString());
  }
  return token != QXmlStreamReader::EndDocument;
}

struct Relation {
  QString type;
  QString target;  // resolved part name
};

QString folder_of(const QString& part) {
  const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
  return slash < 0 ? QString() : part.left(slash + 1);
}

// A relationship target as a part name: absolute from the root, or relative to the
// folder of the part that names it, with "." and ".." resolved.
QString resolve(const QString& base_folder, const QString& target) {
  const QString joined = target.startsWith(QLatin1Char('/')) ? target.mid(1) : base_folder + target;
  QStringList out;
  for (const QString& piece : joined.split(QLatin1Char('/'))) {
    if (piece.isEmpty() || piece == QLatin1String(".")) continue;
    if (piece == QLatin1String("..")) {
      if (!out.isEmpty()) out.removeLast();
      continue;
    }
    out << piece;
  }
  return out.join(QLatin1Char('/'));
}

QString rels_name(const QString& part) {
  const QString folder = folder_of(part);
  return folder + QStringLiteral("_rels/") + part.mid(folder.size()) + QStringLiteral(".rels");
}

std::map<QString, Relation> read_relations(Archive& zip, const QString& part) {
  std::map<QString, Relation> out;
  const QString name = rels_name(part);
  auto dev = zip.open(name);
  if (!dev) return out;
  QXmlStreamReader xml(dev.get());
  const QString base = folder_of(part);
  while (next(xml, *dev, name)) {
    if (!xml.isStartElement() || xml.name() != QLatin1String("Relationship")) continue;
    const auto a = xml.attributes();
    if (a.value(QLatin1String("TargetMode")) == QLatin1String("External")) continue;
    const QString id = a.value(QLatin1String("Id")).toString();
    if (id.isEmpty() || out.count(id)) continue;
    out[id] = {a.value(QLatin1String("Type")).toString(), resolve(base, a.value(QLatin1String("Target")).toString())};
  }
  return out;
}

bool type_is(const QString& type, const char* last) {
  return type.endsWith(QLatin1Char('/') + QLatin1String(last));
}

// Text escapes of the format: "_xHHHH_" stands for one UTF-16 unit.
QString unescape(const QString& s) {
  if (!s.contains(QLatin1String("_x"))) return s;
  QString out;
  out.reserve(s.size());
  for (qsizetype i = 0; i < s.size(); ++i) {
    if (s[i] == u'_' && i + 6 < s.size() && s[i + 1] == u'x' && s[i + 6] == u'_') {
      bool ok = false;
      const ushort code = QStringView(s).mid(i + 2, 4).toUShort(&ok, 16);
      if (ok) {
        out += QChar(code);
        i += 6;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

// The text of a string item (<si> or <is>), the reader positioned on its start tag:
// plain <t> and the <t> of rich-text runs, without phonetic runs.
QString read_string_item(QXmlStreamReader& xml, const PartDevice& dev, const QString& part) {
  QString text;
  int depth = 1;
  int phonetic = 0;
  while (depth > 0 && next(xml, dev, part)) {
    if (xml.isStartElement()) {
      ++depth;
      if (xml.name() == QLatin1String("rPh")) ++phonetic;
      if (xml.name() == QLatin1String("t")) {
        // readElementText consumes the end tag.
        const QString t = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        if (xml.hasError()) next(xml, dev, part);
        --depth;
        if (!phonetic) text += t;
      }
    } else if (xml.isEndElement()) {
      --depth;
      if (xml.name() == QLatin1String("rPh")) --phonetic;
    }
  }
  return unescape(text);
}

struct Cap {
  std::int64_t max;
  std::int64_t used = 0;
  void take(std::int64_t n) {
    used += n;
    if (used > max) fail(too_large());
  }
};

std::vector<QString> read_shared_strings(Archive& zip, const QString& part, Cap& cells) {
  std::vector<QString> out;
  auto dev = zip.open(part);
  if (!dev) return out;
  QXmlStreamReader xml(dev.get());
  while (next(xml, *dev, part)) {
    if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
      cells.take(1);
      out.push_back(read_string_item(xml, *dev, part));
    }
  }
  return out;
}

// "B12" -> column 2 (1-based) and row 12; a part may be missing.
void parse_ref(QStringView ref, std::int64_t& column, std::int64_t& row) {
  column = 0;
  row = 0;
  qsizetype i = 0;
  while (i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128) {
    column = column * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
    if (column > kMaxColumn) fail(QStringLiteral("damaged cell reference"));
    ++i;
  }
  for (; i < ref.size(); ++i) {
    if (!ref[i].isDigit() || ref[i].unicode() >= 128) fail(QStringLiteral("damaged cell reference"));
    row = row * 10 + (ref[i].unicode() - '0');
    if (row > kMaxRow) fail(QStringLiteral("damaged cell reference"));
  }
}

bool integer_literal(QStringView s) {
  qsizetype i = (!s.isEmpty() && (s[0] == u'-' || s[0] == u'+')) ? 1 : 0;
  if (i >= s.size()) return false;
  for (; i < s.size(); ++i)
    if (s[i] < u'0' || s[i] > u'9') return false;
  return true;
}

XlsxCell number_cell(const QString& raw) {
  const QString v = raw.trimmed();
  XlsxCell cell;
  cell.kind = XlsxCell::Kind::Number;
  // Integer literals keep all their digits, beyond what a double holds.
  if (integer_literal(v)) {
    const bool negative = v.startsWith(QLatin1Char('-'));
    QString digits = v.mid(v[0].isDigit() ? 0 : 1);
    qsizetype z = 0;
    while (z + 1 < digits.size() && digits[z] == u'0') ++z;
    digits = digits.mid(z);
    cell.text = (negative && digits != QLatin1String("0")) ? QLatin1Char('-') + digits : digits;
    cell.number = v.toDouble();
    return cell;
  }
  const std::string s = v.toStdString();
  const char* first = s.data();
  if (!s.empty() && s[0] == '+') ++first;
  double d = 0;
  const auto [end, ec] = std::from_chars(first, s.data() + s.size(), d);
  if (ec != std::errc() || end != s.data() + s.size() || first == s.data() + s.size())
    fail(QStringLiteral("damaged number cell"));
  cell.number = d;
  cell.text = xlsx_number_text(d);
  return cell;
}

XlsxCell make_cell(const QString& type, const QString& value, bool has_value, const QString& inline_text, bool has_inline,
                   const std::vector<QString>& shared) {
  XlsxCell cell;
  if (type == QLatin1String("inlineStr")) {
    if (!has_inline) return cell;
    cell.kind = XlsxCell::Kind::Text;
    cell.text = inline_text;
    return cell;
  }
  if (!has_value) return cell;  // a formula without a saved result, or a styled blank
  if (type.isEmpty() || type == QLatin1String("n")) {
    if (value.trimmed().isEmpty()) return cell;
    return number_cell(value);
  }
  if (type == QLatin1String("s")) {
    bool ok = false;
    const qulonglong i = value.trimmed().toULongLong(&ok);
    if (!ok || i >= shared.size()) fail(QStringLiteral("damaged shared string reference"));
    cell.kind = XlsxCell::Kind::Text;
    cell.text = shared[i];
    return cell;
  }
  if (type == QLatin1String("b")) {
    const QString v = value.trimmed();
    cell.kind = XlsxCell::Kind::Bool;
    if (v == QLatin1String("1") || v == QLatin1String("true")) cell.boolean = true;
    else if (v != QLatin1String("0") && v != QLatin1String("false")) fail(QStringLiteral("damaged boolean cell"));
    cell.text = cell.boolean ? QStringLiteral("True") : QStringLiteral("False");
    return cell;
  }
  cell.kind = type == QLatin1String("e") ? XlsxCell::Kind::Error : XlsxCell::Kind::Text;
  cell.text = type == QLatin1String("str") ? unescape(value) : value;
  return cell;
}

std::vector<XlsxRow> read_sheet(Archive& zip, const QString& part, const std::vector<QString>& shared, Cap& cells) {
  std::vector<std::vector<XlsxRow::Entry>> rows;
  auto dev = zip.open(part);
  if (!dev) fail(QStringLiteral("no worksheet"));
  QXmlStreamReader xml(dev.get());
  std::int64_t row_number = 0;
  std::int64_t column = 0;
  while (next(xml, *dev, part)) {
    if (!xml.isStartElement()) continue;
    if (xml.name() == QLatin1String("row")) {
      const auto r = xml.attributes().value(QLatin1String("r"));
      std::int64_t n = row_number + 1;
      if (!r.isEmpty()) {
        bool ok = false;
        n = r.toLongLong(&ok);
        if (!ok || n < 1) fail(QStringLiteral("damaged row number"));
      }
      if (n > kMaxRow) fail(QStringLiteral("damaged row number"));
      row_number = n;
      column = 0;
      // Empty rows cost a small record each, at most a million of them.
      if (static_cast<std::int64_t>(rows.size()) < n) rows.resize(static_cast<std::size_t>(n));
      continue;
    }
    if (xml.name() != QLatin1String("c")) continue;
    const auto a = xml.attributes();
    std::int64_t c = column + 1;
    std::int64_t r = row_number;
    if (const auto ref = a.value(QLatin1String("r")); !ref.isEmpty()) {
      std::int64_t ref_col = 0, ref_row = 0;
      parse_ref(ref, ref_col, ref_row);
      if (ref_col) c = ref_col;
      if (ref_row) r = ref_row;
    }
    if (c > kMaxColumn) fail(QStringLiteral("damaged cell reference"));
    if (r < 1) {  // a cell outside any row element
      r = 1;
    }
    column = c;
    const QString type = a.value(QLatin1String("t")).toString();
    QString value, inline_text;
    bool has_value = false, has_inline = false;
    int depth = 1;
    while (depth > 0 && next(xml, *dev, part)) {
      if (xml.isStartElement()) {
        if (depth == 1 && xml.name() == QLatin1String("v")) {
          value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
          if (xml.hasError()) next(xml, *dev, part);
          has_value = true;
        } else if (depth == 1 && xml.name() == QLatin1String("is")) {
          inline_text = read_string_item(xml, *dev, part);
          has_inline = true;
        } else {
          ++depth;
        }
      } else if (xml.isEndElement()) {
        --depth;
      }
    }
    XlsxCell cell = make_cell(type, value, has_value, inline_text, has_inline, shared);
    if (cell.is_none()) continue;
    cells.take(1);
    if (static_cast<std::int64_t>(rows.size()) < r) rows.resize(static_cast<std::size_t>(r));
    rows[static_cast<std::size_t>(r - 1)].push_back({static_cast<std::size_t>(c - 1), std::move(cell)});
  }
  std::vector<XlsxRow> out;
  out.reserve(rows.size());
  for (auto& entries : rows) out.emplace_back(std::move(entries));
  return out;
}

QString office_document(Archive& zip) {
  for (const auto& [id, rel] : read_relations(zip, QString()))
    if (type_is(rel.type, "officeDocument")) return rel.target;
  return QStringLiteral("xl/workbook.xml");
}

}  // namespace

XlsxRow::XlsxRow(std::initializer_list<XlsxCell> cells) {
  for (const XlsxCell& cell : cells) push_back(cell);
}

XlsxRow::XlsxRow(std::vector<Entry> entries) : cells_(std::move(entries)) {
  const auto by_column = [](const Entry& a, const Entry& b) { return a.column < b.column; };
  // Sheets list their cells left to right; only a row given otherwise costs a sort.
  bool ordered = true;
  for (std::size_t i = 1; i < cells_.size() && ordered; ++i) ordered = cells_[i - 1].column < cells_[i].column;
  if (!ordered) {
    std::stable_sort(cells_.begin(), cells_.end(), by_column);
    // Of equal columns the last given stays: keep the last of every run.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < cells_.size(); ++i) {
      if (i + 1 < cells_.size() && cells_[i + 1].column == cells_[i].column) continue;
      if (kept != i) cells_[kept] = std::move(cells_[i]);
      ++kept;
    }
    cells_.erase(cells_.begin() + static_cast<std::ptrdiff_t>(kept), cells_.end());
  }
  cells_.erase(std::remove_if(cells_.begin(), cells_.end(), [](const Entry& e) { return e.cell.is_none(); }),
               cells_.end());
  width_ = cells_.empty() ? 0 : cells_.back().column + 1;
}

void XlsxRow::push_back(XlsxCell cell) {
  if (!cell.is_none()) cells_.push_back({width_, std::move(cell)});
  ++width_;
}

const XlsxCell& XlsxRow::operator[](std::size_t column) const {
  static const XlsxCell none;
  const auto it = std::lower_bound(cells_.begin(), cells_.end(), column,
                                   [](const Entry& e, std::size_t c) { return e.column < c; });
  return it != cells_.end() && it->column == column ? it->cell : none;
}

QString xlsx_number_text(double value) {
  if (std::isnan(value)) return QStringLiteral("nan");
  if (std::isinf(value)) return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
  char buf[400];
  if (value == std::trunc(value)) {
    if (value == 0) return QStringLiteral("0");
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 0);
    return QString::fromLatin1(buf, r.ptr - buf);
  }
  // Shortest digits, then laid out fixed for moderate exponents, else in e-notation.
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  const std::string sci(buf, r.ptr);
  const auto e_at = sci.find('e');
  const int exponent = std::stoi(sci.substr(e_at + 1));
  const bool negative = sci[0] == '-';
  std::string mantissa = sci.substr(negative ? 1 : 0, e_at - (negative ? 1 : 0));
  if (exponent < -4 || exponent >= 16) return QString::fromStdString(sci);
  std::string digits;
  for (const char ch : mantissa)
    if (ch != '.') digits += ch;
  std::string out;
  if (exponent < 0) {
    out = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  } else {
    const auto whole = static_cast<std::size_t>(exponent + 1);
    if (digits.size() <= whole) digits += std::string(whole - digits.size() + 1, '0');
    out = digits.substr(0, whole) + "." + digits.substr(whole);
  }
  return QString::fromStdString((negative ? "-" : "") + out);
}

std::vector<XlsxRow> read_first_worksheet_data(const QByteArray& bytes, const XlsxLimits& limits) {
  if (bytes.isEmpty()) fail(QStringLiteral("not an XLSX workbook"));
  Archive zip(bytes.constData(), bytes.size(), limits);
  const QString workbook = office_document(zip);
  const auto rels = read_relations(zip, workbook);

  // The first worksheet in the workbook's own sheet order; chart sheets do not count.
  QString sheet_part;
  {
    auto dev = zip.open(workbook);
    if (!dev) fail(QStringLiteral("not an XLSX workbook"));
    QXmlStreamReader xml(dev.get());
    while (sheet_part.isEmpty() && next(xml, *dev, workbook)) {
      if (!xml.isStartElement() || xml.name() != QLatin1String("sheet")) continue;
      for (const auto& attr : xml.attributes()) {
        if (attr.name() != QLatin1String("id") || attr.namespaceUri().isEmpty()) continue;
        const auto it = rels.find(attr.value().toString());
        if (it != rels.end() && type_is(it->second.type, "worksheet")) sheet_part = it->second.target;
      }
    }
  }
  if (sheet_part.isEmpty() || !zip.has(sheet_part)) fail(QStringLiteral("no worksheet"));

  Cap cells{limits.max_cells};
  std::vector<QString> shared;
  for (const auto& [id, rel] : rels)
    if (type_is(rel.type, "sharedStrings")) {
      shared = read_shared_strings(zip, rel.target, cells);
      break;
    }
  return read_sheet(zip, sheet_part, shared, cells);
}

std::vector<XlsxRow> read_first_worksheet(const QString& path, const XlsxLimits& limits) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) fail(file.errorString() + QStringLiteral(": ") + path);
  const qint64 size = file.size();
  if (size <= 0) fail(QStringLiteral("not an XLSX workbook"));
  // Mapped rather than read, so that large archives cost no memory of their own.
  if (const uchar* mapped = file.map(0, size)) {
    const QByteArray view = QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), static_cast<qsizetype>(size));
    return read_first_worksheet_data(view, limits);
  }
  return read_first_worksheet_data(file.readAll(), limits);
}

}  // namespace kelmarin
