#include "transfer/xlsx_reader.h"

#include "app/text_util.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QStringList>
#include <QXmlStreamReader>

#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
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

// A linear pass over the text of a part before the XML parser gets it. Qt's parser spends
// time quadratic in the attributes of one element and in the namespace declarations in
// scope, so a part of a few hundred kilobytes could hold it for minutes; parts with such
// elements are refused here instead. The pass tracks just enough markup to find start
// tags: quoted attribute values, comments, CDATA sections and processing instructions may
// hold '<' and '>'. It reads the text in the units the parser decodes (UTF-8 and other
// ASCII-based encodings byte by byte, UTF-16 and UTF-32 by code unit), and refuses a
// declared encoding that would make the parser read the bytes otherwise.
class MarkupGuard {
 public:
  explicit MarkupGuard(const XlsxLimits& limits) : limits_(limits) {}

  // Takes the next bytes of the part; false once the part is refused (see why()).
  bool feed(const char* data, std::int64_t size) {
    for (std::int64_t i = 0; i < size && !refused_; ++i) {
      const auto byte = static_cast<unsigned char>(data[i]);
      if (width_ == 0) {
        head_[head_size_++] = byte;
        if (head_size_ < 4) continue;
        choose_encoding();
        for (int k = 0; k < 4 && !refused_; ++k) take_byte(head_[k]);
        continue;
      }
      take_byte(byte);
    }
    return !refused_;
  }

  const char* why() const { return why_; }

 private:
  enum class State : std::uint8_t {
    Text,
    Open,
    Bang,
    Comment,
    CData,
    Pi,
    EndTag,
    TagName,
    TagSpace,
    AttrName,
    AfterName,
    ValueWait,
    Value,
  };

  static bool space(char32_t u) { return u == ' ' || u == '\t' || u == '\r' || u == '\n'; }
  static bool quote(char32_t u) { return u == '"' || u == '\''; }

  // As the parser decides: a byte-order mark, else the layout of the first '<'.
  void choose_encoding() {
    const auto* h = head_;
    if (h[0] == 0 && h[1] == 0 && h[2] == 0xFE && h[3] == 0xFF) set_width(4, true);
    else if (h[0] == 0xFF && h[1] == 0xFE && h[2] == 0 && h[3] == 0) set_width(4, false);
    else if (h[0] == 0xEF && h[1] == 0xBB && h[2] == 0xBF) set_width(1, false, 3);
    else if (h[0] == 0xFE && h[1] == 0xFF) set_width(2, true);
    else if (h[0] == 0xFF && h[1] == 0xFE) set_width(2, false);
    else if (h[0] == 0 && h[1] == 0 && h[2] == 0 && h[3] == '<') set_width(4, true);
    else if (h[0] == '<' && h[1] == 0 && h[2] == 0 && h[3] == 0) set_width(4, false);
    else if (h[0] == 0 && h[1] == '<') set_width(2, true);
    else if (h[0] == '<' && h[1] == 0) set_width(2, false);
    else set_width(1, false);
  }

  void set_width(int width, bool big_endian, int mark_bytes = 0) {
    width_ = width;
    big_endian_ = big_endian;
    skip_ = mark_bytes;
  }

  void take_byte(unsigned char byte) {
    if (skip_ > 0) {
      --skip_;  // a UTF-8 byte-order mark
      return;
    }
    if (width_ == 1) return take(byte);
    unit_ = big_endian_ ? (unit_ << 8) | byte : unit_ | (char32_t{byte} << (8 * unit_bytes_));
    if (++unit_bytes_ < width_) return;
    const char32_t u = unit_;
    unit_ = 0;
    unit_bytes_ = 0;
    take(u);
  }

  void refuse(const char* why) {
    refused_ = true;
    why_ = why;
  }

  void take(char32_t u) {
    const bool first = units_ == 0 || (units_ == 1 && bom_);
    if (units_ == 0 && u == 0xFEFF) bom_ = true;
    ++units_;
    switch (state_) {
      case State::Text:
        if (u == '<') {
          state_ = State::Open;
          opened_first_ = first;
        }
        return;
      case State::Open:
        if (u == '!') {
          state_ = State::Bang;
          matched_ = 0;
        } else if (u == '?') {
          state_ = State::Pi;
          run_ = 0;
          pi_.clear();
        } else if (u == '/') {
          state_ = State::EndTag;
        } else {
          state_ = State::TagName;
          tag_length_ = 2;
          attributes_ = 0;
          declarations_ = 0;
          slash_ = false;
        }
        return;
      case State::Bang: {
        // Only comments and CDATA sections: a document type declaration has no place in a
        // workbook, and its internal subset would need a parser of its own.
        if (matched_ == 0) comment_ = u == '-';
        const char* want = comment_ ? "--" : "[CDATA[";
        if (u != static_cast<unsigned char>(want[matched_])) return refuse("a document type declaration");
        if (want[++matched_] == 0) {
          state_ = comment_ ? State::Comment : State::CData;
          run_ = 0;
        }
        return;
      }
      case State::Comment:
      case State::CData: {
        const char32_t mark = state_ == State::Comment ? '-' : ']';
        if (u == mark) {
          ++run_;
        } else {
          if (u == '>' && run_ >= 2) state_ = State::Text;
          run_ = 0;
        }
        return;
      }
      case State::Pi:
        if (u == '>' && run_ == 1) {
          state_ = State::Text;
          if (opened_first_) check_declaration();
          return;
        }
        run_ = u == '?' ? 1 : 0;
        if (opened_first_) {
          // The declaration at the start is kept to check its encoding; no real one is long.
          if (pi_.size() >= 1024) {
            if (pi_.rfind("xml", 0) == 0) return refuse("an overlong XML declaration");
            opened_first_ = false;  // another instruction: the parser will refuse it there
            return;
          }
          pi_ += u < 0x80 ? static_cast<char>(u) : '\x7F';
        }
        return;
      case State::EndTag:
        if (u != '>') return;
        state_ = State::Text;
        if (depth_ > 0) {
          if (!scopes_.empty() && scopes_.back().depth == depth_) {
            in_scope_ -= scopes_.back().count;
            scopes_.pop_back();
          }
          --depth_;
        }
        return;
      default:
        if (++tag_length_ > limits_.max_tag_length) return refuse("an overlong start tag");
        in_tag(u);
        return;
    }
  }

  void in_tag(char32_t u) {
    switch (state_) {
      case State::TagName:
        if (space(u)) state_ = State::TagSpace;
        else if (u == '>' || u == '/') tag_space(u);
        return;
      case State::AttrName:
        if (space(u)) {
          state_ = State::AfterName;
        } else if (u == '=') {
          attribute();
        } else if (u == '>' || u == '/' || quote(u)) {
          tag_space(u);
        } else {
          if (name_length_ < sizeof name_) name_[name_length_] = u < 0x80 ? static_cast<char>(u) : '\x7F';
          ++name_length_;
        }
        return;
      case State::AfterName:
        if (u == '=') attribute();
        else if (!space(u)) tag_space(u);
        return;
      case State::ValueWait:
        if (quote(u)) {
          state_ = State::Value;
          quote_ = u;
        } else if (!space(u)) {
          tag_space(u);
        }
        return;
      case State::Value:
        if (u == quote_) state_ = State::TagSpace;
        return;
      default: tag_space(u); return;
    }
  }

  // Between attributes; markup that is not well formed is left for the parser to refuse,
  // but every '=' outside quotes counts as an attribute.
  void tag_space(char32_t u) {
    state_ = State::TagSpace;
    if (space(u)) return;
    if (u == '>') {
      state_ = State::Text;
      if (slash_) return;  // an empty element opens no scope
      ++depth_;
      if (declarations_ > 0) {
        scopes_.push_back({depth_, declarations_});
        in_scope_ += declarations_;
      }
      return;
    }
    slash_ = u == '/';
    if (slash_) return;
    if (quote(u)) {
      state_ = State::Value;
      quote_ = u;
    } else if (u == '=') {
      name_length_ = 0;
      attribute();
    } else {
      state_ = State::AttrName;
      name_[0] = u < 0x80 ? static_cast<char>(u) : '\x7F';
      name_length_ = 1;
    }
  }

  void attribute() {
    state_ = State::ValueWait;
    if (++attributes_ > limits_.max_attributes) return refuse("an element with too many attributes");
    const bool declaration = (name_length_ == 5 && std::memcmp(name_, "xmlns", 5) == 0) ||
                             (name_length_ >= 6 && std::memcmp(name_, "xmlns:", 6) == 0);
    if (declaration && in_scope_ + ++declarations_ > limits_.max_namespaces) refuse("too many namespace declarations");
  }

  // The declared encoding must be read in the units chosen from the first bytes, or the
  // parser would decode the part anew and this pass would not see what it parses.
  void check_declaration() {
    if (pi_.rfind("xml", 0) != 0 || (pi_.size() > 3 && !space(static_cast<unsigned char>(pi_[3])))) return;
    const std::size_t at = pi_.find("encoding");
    if (at == std::string::npos) return;
    std::size_t i = at + 8;
    const auto skip = [&] {
      while (i < pi_.size() && space(static_cast<unsigned char>(pi_[i]))) ++i;
    };
    skip();
    if (i >= pi_.size() || pi_[i] != '=') return;
    ++i;
    skip();
    if (i >= pi_.size() || !quote(static_cast<unsigned char>(pi_[i]))) return;
    const std::size_t end = pi_.find(pi_[i], i + 1);
    if (end == std::string::npos) return;
    const QString name = QString::fromLatin1(pi_.data() + i + 1, static_cast<qsizetype>(end - i - 1)).toUpper();
    bool ok = false;
    if (width_ == 1) {
      ok = name == QLatin1String("UTF-8") || name == QLatin1String("UTF8") || name == QLatin1String("US-ASCII") ||
           name == QLatin1String("ASCII") || name.startsWith(QLatin1String("ISO-8859-")) ||
           name.startsWith(QLatin1String("LATIN")) || name.startsWith(QLatin1String("WINDOWS-125"));
    } else {
      const QString family = width_ == 2 ? QStringLiteral("UTF-16") : QStringLiteral("UTF-32");
      ok = name == family || name == family + (big_endian_ ? QLatin1String("BE") : QLatin1String("LE"));
    }
    if (!ok) refuse("an unsupported encoding");
  }

  struct Scope {
    std::int64_t depth;
    std::int64_t count;
  };

  const XlsxLimits& limits_;
  unsigned char head_[4] = {};
  int head_size_ = 0;
  int width_ = 0;  // bytes per unit; 0 until the first four bytes have come
  bool big_endian_ = false;
  char32_t unit_ = 0;
  int unit_bytes_ = 0;
  int skip_ = 0;
  std::int64_t units_ = 0;
  bool bom_ = false;

  State state_ = State::Text;
  bool opened_first_ = false;  // the markup open now began the part
  int matched_ = 0;
  bool comment_ = false;
  int run_ = 0;
  std::string pi_;
  std::int64_t tag_length_ = 0;
  std::int64_t attributes_ = 0;
  std::int64_t declarations_ = 0;
  bool slash_ = false;
  char name_[6] = {};
  std::size_t name_length_ = 0;
  char32_t quote_ = 0;
  std::int64_t depth_ = 0;
  std::vector<Scope> scopes_;
  std::int64_t in_scope_ = 0;

  bool refused_ = false;
  const char* why_ = "";
};

// An archive member read as a stream: the caps are checked on every chunk inflated, so a
// directory that understates a size does not matter, and the markup guard sees every
// chunk before the parser does.
class PartDevice : public QIODevice {
 public:
  PartDevice(zip_file_t* file, const QString& name, const XlsxLimits& limits, Budget& budget)
      : file_(file),
        name_(name),
        part_cap_(limits.max_part_bytes),
        total_cap_(limits.max_total_bytes),
        budget_(budget),
        guard_(limits) {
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
    if (!guard_.feed(data, n)) {
      error_ = QStringLiteral("damaged part ") + name_ + QStringLiteral(": ") + QLatin1String(guard_.why());
      done_ = true;
      return -1;
    }
    return n;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  zip_file_t* file_;
  QString name_;
  std::int64_t part_cap_;
  std::int64_t total_cap_;
  Budget& budget_;
  MarkupGuard guard_;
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
    return std::make_unique<PartDevice>(f, name, limits_, budget_);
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

bool type_is(const QString& type, const char* last) { return type.endsWith(QLatin1Char('/') + QLatin1String(last)); }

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

XlsxCell make_cell(const QString& type, const QString& value, bool has_value, const QString& inline_text,
                   bool has_inline, const std::vector<QString>& shared) {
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
  if (!file.open(QIODevice::ReadOnly)) fail(failure_at(file.errorString(), QDir::toNativeSeparators(path)));
  const qint64 size = file.size();
  if (size <= 0) fail(QStringLiteral("not an XLSX workbook"));
  // Mapped rather than read, so that large archives cost no memory of their own.
  if (const uchar* mapped = file.map(0, size)) {
    const QByteArray view =
        QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), static_cast<qsizetype>(size));
    return read_first_worksheet_data(view, limits);
  }
  return read_first_worksheet_data(file.readAll(), limits);
}

}  // namespace kelmarin
