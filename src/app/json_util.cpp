/*
 * Writes ordered JSON in a caller-chosen layout and reads JSON text with member order kept.
 * Reading has two stages: DirectReader parses ordinary text recursively, and when it returns false
 * its partial result is dropped and the library's SAX parser goes over the same text from the
 * start, feeding Builder. Syntax errors therefore come from the second stage alone; the
 * depth-limited entry point checks nesting between the two. Writing is one recursive walk that
 * appends to a single string. Both directions share utf8_sequence(), but the writer replaces bad
 * bytes where the direct reader gives up.
 */
#include "app/json_util.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kelmarin {

namespace {

using Json = nlohmann::ordered_json;
using ObjectBase = Json::object_t::Container;

// Objects up to this size are searched for repeated members directly; larger ones get an
// index.
constexpr std::size_t kLinearLimit = 16;

// Members and elements are gathered per open object or array and moved into their value
// once it is complete. Building in place would copy whole subtrees: an object's members have
// const keys, so each time its storage grows they are copied, not moved.
class Builder {
 public:
  // The root is assigned only once the outermost value is complete, so it is untouched if parsing
  // throws.
  explicit Builder(Json& root) : root_(root) {}

  bool null() { return put(Json(nullptr)); }
  bool boolean(bool v) { return put(Json(v)); }
  bool number_integer(Json::number_integer_t v) { return put(Json(v)); }
  bool number_unsigned(Json::number_unsigned_t v) { return put(Json(v)); }
  bool number_float(Json::number_float_t v, const std::string&) { return put(Json(v)); }
  bool string(std::string& v) { return put(Json(std::move(v))); }
  bool binary(Json::binary_t& v) { return put(Json::binary(std::move(v))); }

  bool start_object(std::size_t) {
    open(true);
    return true;
  }
  // The key waits in the frame until put() receives the finished value; a nested object has its
  // own frame and cannot overwrite it.
  bool key(std::string& k) {
    stack_[depth_ - 1].key = std::move(k);
    return true;
  }
  bool end_object() {
    // Popping first makes put() store the object in its parent's frame. The reference stays valid
    // because only open() can grow the stack.
    Frame& f = stack_[--depth_];
    Json obj(Json::value_t::object);
    // Appending through the underlying vector skips the map's own search for an equal key on each
    // insert. That is allowed only because put() has kept the keys unique.
    auto& members = static_cast<ObjectBase&>(obj.get_ref<Json::object_t&>());
    members.reserve(f.members.size());
    for (auto& [k, v] : f.members) members.emplace_back(std::move(k), std::move(v));
    f.members.clear();  // keeps its storage for the next object at this depth
    f.index.reset();
    return put(std::move(obj));
  }
  bool start_array(std::size_t) {
    open(false);
    return true;
  }
  bool end_array() {
    Frame& f = stack_[--depth_];
    Json arr(std::move(f.items));
    // The array was built from the moved vector, so the frame is given a fresh empty one for the
    // next array at this depth.
    f.items = Json::array_t();
    return put(std::move(arr));
  }
  // Throwing ends the parse. As the other handlers return true, sax_parse() cannot return false,
  // which is why read_ordered() ignores its result.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) { throw e; }

 private:
  struct Frame {
    bool object = false;
    std::string key;
    std::vector<std::pair<std::string, Json>> members;
    Json::array_t items;
    std::unique_ptr<std::unordered_map<std::string, std::size_t>> index;
  };

  // Reuses a leftover frame where there is one. Setting the kind is enough: the end handlers have
  // emptied the rest, and key() sets the name before put() reads it.
  void open(bool object) {
    if (depth_ == stack_.size()) stack_.emplace_back();
    stack_[depth_++].object = object;
  }

  // Places a complete value where the parser stands.
  bool put(Json&& v) {
    if (depth_ == 0) {
      root_ = std::move(v);
      return true;
    }
    Frame& f = stack_[depth_ - 1];
    if (!f.object) {
      f.items.push_back(std::move(v));
      return true;
    }
    // A repeated member takes the new value but keeps its first position: {"a":1,"b":2,"a":3}
    // gives a=3, then b=2.
    if (const auto at = find(f); at != f.members.size()) {
      f.members[at].second = std::move(v);
      return true;
    }
    // Must come before the next line, which moves the key away; the current size is the position
    // the new member is about to get.
    if (f.index) f.index->emplace(f.key, f.members.size());
    f.members.emplace_back(std::move(f.key), std::move(v));
    return true;
  }

  // Returns the position of the pending key, or the member count when it is new. The index is
  // built when a search finds 16 members already there, and put() extends it from then on.
  std::size_t find(Frame& f) {
    auto& members = f.members;
    if (!f.index && members.size() >= kLinearLimit) {
      f.index = std::make_unique<std::unordered_map<std::string, std::size_t>>();
      for (std::size_t i = 0; i < members.size(); ++i) f.index->emplace(members[i].first, i);
    }
    if (f.index) {
      const auto it = f.index->find(f.key);
      return it == f.index->end() ? members.size() : it->second;
    }
    for (std::size_t i = 0; i < members.size(); ++i)
      if (members[i].first == f.key) return i;
    return members.size();
  }

  Json& root_;
  std::vector<Frame> stack_;  // frames past depth_ are kept for their storage
  std::size_t depth_ = 0;
};

// Length of the valid UTF-8 sequence at p (at most n bytes), 0 when it is not one.
std::size_t utf8_sequence(const unsigned char* p, std::size_t n) {
  // Needs at least one byte. C0 and C1 could only begin overlong forms and are refused; ASCII
  // gives 0 as well, so callers pass only bytes from 0x80 up.
  const unsigned char c = p[0];
  auto cont = [&](std::size_t i, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
    return i < n && p[i] >= lo && p[i] <= hi;
  };
  if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    // E0 with a second byte below A0 would be overlong, and ED A0 80 would be the surrogate
    // U+D800.
    const unsigned char lo = c == 0xE0 ? 0xA0 : 0x80;
    const unsigned char hi = c == 0xED ? 0x9F : 0xBF;  // no surrogates
    return cont(1, lo, hi) && cont(2) ? 3 : 0;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    // F0 needs 90 or more to reach U+10000, and F4 8F BF BF is U+10FFFF, the last code point.
    const unsigned char lo = c == 0xF0 ? 0x90 : 0x80;
    const unsigned char hi = c == 0xF4 ? 0x8F : 0xBF;
    return cont(1, lo, hi) && cont(2) && cont(3) ? 4 : 0;
  }
  return 0;
}

// Only for a layout with indent of 0 or more: a negative one would turn into a huge count in the
// cast.
void put_newline(std::string& out, const JsonLayout& layout, int depth) {
  out.append(layout.newline);
  out.append(static_cast<std::size_t>(depth) * static_cast<std::size_t>(layout.indent), ' ');
}

// The result needs no error check: a 64-bit integer takes at most 20 characters, sign included.
template <typename N>
void put_number(std::string& out, N value) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, r.ptr);
}

}  // namespace

void append_json_string(std::string& out, std::string_view s) {
  static const char hex[] = "0123456789abcdef";
  out.push_back('"');
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    // Copies the longest stretch that needs no escape in one append; '/' and DEL count as plain.
    const std::size_t start = i;
    while (i < n && p[i] >= 0x20 && p[i] < 0x80 && p[i] != '"' && p[i] != '\\') ++i;
    out.append(s, start, i - start);
    if (i >= n) break;
    const unsigned char c = p[i];
    if (c >= 0x80) {
      const std::size_t len = utf8_sequence(p + i, n - i);
      if (len) {
        out.append(s, i, len);
        i += len;
      } else {
        // One U+FFFD per bad byte, after which scanning resumes at the next one, so a cut-off E2
        // 82 at the end gives two.
        out.append("\xEF\xBF\xBD");
        ++i;
      }
      continue;
    }
    switch (c) {
      case '"': out.append("\\\""); break;
      case '\\': out.append("\\\\"); break;
      case '\n': out.append("\\n"); break;
      case '\r': out.append("\\r"); break;
      case '\t': out.append("\\t"); break;
      case '\b': out.append("\\b"); break;
      case '\f': out.append("\\f"); break;
      default:
        out.append("\\u00");
        out.push_back(hex[c >> 4]);
        out.push_back(hex[c & 0xF]);
    }
    ++i;
  }
  out.push_back('"');
}

void append_json_text(std::string& out, const Json& v, const JsonLayout& layout, int level) {
  // A negative indent puts everything on one line. With indent 2, {"a":[1]} has "a" after 2
  // spaces, 1 after 4, the ']' after 2 and the '}' after none; empty containers stay {} or [] in
  // either layout.
  const bool lines = layout.indent >= 0;
  switch (v.type()) {
    case Json::value_t::object: {
      if (v.empty()) {
        out.append("{}");
        return;
      }
      out.push_back('{');
      bool first = true;
      for (auto it = v.begin(); it != v.end(); ++it) {
        if (!first) out.append(layout.item_separator);
        first = false;
        if (lines) put_newline(out, layout, level + 1);
        append_json_string(out, it.key());
        out.append(layout.key_separator);
        append_json_text(out, it.value(), layout, level + 1);
      }
      if (lines) put_newline(out, layout, level);
      out.push_back('}');
      return;
    }
    case Json::value_t::array: {
      if (v.empty()) {
        out.append("[]");
        return;
      }
      out.push_back('[');
      bool first = true;
      for (const Json& e : v) {
        if (!first) out.append(layout.item_separator);
        first = false;
        if (lines) put_newline(out, layout, level + 1);
        append_json_text(out, e, layout, level + 1);
      }
      if (lines) put_newline(out, layout, level);
      out.push_back(']');
      return;
    }
    case Json::value_t::string: append_json_string(out, v.get_ref<const std::string&>()); return;
    case Json::value_t::boolean: out.append(v.get<bool>() ? "true" : "false"); return;
    case Json::value_t::number_integer: put_number(out, v.get<std::int64_t>()); return;
    case Json::value_t::number_unsigned: put_number(out, v.get<std::uint64_t>()); return;
    // The library's own text keeps a float recognisable, 1.0 staying "1.0", so that it is not read
    // back as an integer; values that are not finite come out as null.
    case Json::value_t::number_float: out.append(v.dump()); return;
    default: out.append("null"); return;  // null, and kinds a file never holds
  }
}

std::string json_text(const Json& value, const JsonLayout& layout) {
  std::string out;
  append_json_text(out, value, layout);
  return out;
}

namespace {

// A direct reader for documents that need nothing unusual. It gives up, leaving the decision
// to the library's parser, on anything else: any error, a repeated member, a number outside
// 64 bits or one that is not finite, a lone surrogate, deep nesting. So what it returns is
// exactly what the library builds, and every error is the library's own.
class DirectReader {
 public:
  DirectReader(std::string_view text, int max_depth)
      : p_(text.data()), end_(text.data() + text.size()), max_depth_(std::min(max_depth, kDepthCap)) {}

  // Anything but white space after the value counts as failure. On false, out may be half built
  // and must be dropped.
  bool read(Json& out) {
    skip_space();
    if (!value(out, 0)) return false;
    skip_space();
    return p_ == end_;
  }

 private:
  static constexpr int kDepthCap = 256;  // bounds the recursion

  void skip_space() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  bool literal(std::string_view word) {
    if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) return false;
    p_ += word.size();
    return true;
  }

  // depth is the number of containers already open around the value; a container adds itself, so
  // the outermost one has depth 1.
  bool value(Json& out, int depth) {
    if (p_ == end_) return false;
    switch (*p_) {
      case '{': return object(out, depth + 1);
      case '[': return array(out, depth + 1);
      case '"': {
        std::string s;
        if (!string(s)) return false;
        out = Json(std::move(s));
        return true;
      }
      // The value is set before the word is checked, which does no harm: a mismatch returns false
      // and the caller drops the result.
      case 't': out = Json(true); return literal("true");
      case 'f': out = Json(false); return literal("false");
      case 'n': out = Json(nullptr); return literal("null");
      default: return number(out);
    }
  }

  // The items of an object or array after its opening bracket, each read by `item`, up to
  // and past the closing one.
  template <typename Item>
  bool items(char close, Item item) {
    // The empty container has to be settled before the loop, since after a comma item() must
    // succeed: in [1,] it meets the ']' and fails.
    ++p_;
    skip_space();
    if (p_ < end_ && *p_ == close) {
      ++p_;
      return true;
    }
    for (;;) {
      skip_space();
      if (!item()) return false;
      skip_space();
      if (p_ == end_) return false;
      if (*p_ == ',') {
        ++p_;
        continue;
      }
      if (*p_ != close) return false;
      ++p_;
      return true;
    }
  }

  bool object(Json& out, int depth) {
    if (depth > max_depth_) return false;
    // A nested value writes only to the buffers of deeper levels, so this vector does not grow
    // while value() fills its last element through a reference.
    auto& members = scratch(depth).members;
    const std::size_t base = members.size();
    const bool read = items('}', [&] {
      if (p_ == end_ || *p_ != '"') return false;
      members.emplace_back();
      if (!string(members.back().first)) return false;
      skip_space();
      if (p_ == end_ || *p_ != ':') return false;
      ++p_;
      skip_space();
      return value(members.back().second, depth);
    });
    // Entries left in the buffer by a failure are never read, as false abandons the whole read.
    if (!read || has_repeated_key(members, base)) return false;
    out = Json(Json::value_t::object);
    auto& target = static_cast<ObjectBase&>(out.get_ref<Json::object_t&>());
    target.reserve(members.size() - base);
    for (std::size_t i = base; i < members.size(); ++i)
      target.emplace_back(std::move(members[i].first), std::move(members[i].second));
    // Drops the moved-from entries but keeps the capacity for the next object at this depth.
    members.resize(base);
    return true;
  }

  bool array(Json& out, int depth) {
    if (depth > max_depth_) return false;
    auto& elements = scratch(depth).items;
    const std::size_t base = elements.size();
    const bool read = items(']', [&] {
      elements.emplace_back();
      return value(elements.back(), depth);
    });
    if (!read) return false;
    Json::array_t list;
    list.reserve(elements.size() - base);
    std::move(elements.begin() + static_cast<std::ptrdiff_t>(base), elements.end(), std::back_inserter(list));
    elements.resize(base);
    out = Json(std::move(list));
    return true;
  }

  using Members = std::vector<std::pair<std::string, Json>>;
  struct Level {
    Members members;
    std::vector<Json> items;
  };

  // Buffers per depth, reused by every object and array at that depth; the outer list is
  // made whole up front so that a deeper level never moves the buffers of the levels above.
  Level& scratch(int depth) {
    // Depths start at 1, so slot 0 stays unused and the limit itself needs the extra slot. Text
    // without containers allocates nothing here.
    if (scratch_.empty()) scratch_.resize(static_cast<std::size_t>(max_depth_) + 1);
    return scratch_[static_cast<std::size_t>(depth)];
  }

  static bool has_repeated_key(const Members& members, std::size_t base) {
    const std::size_t n = members.size() - base;
    if (n < 2) return false;
    if (n <= kLinearLimit) {
      // A key is compared with the ones before it only when a cheap fingerprint of it
      // (length, middle and last byte) was seen already, which almost never happens.
      std::uint64_t seen = 0;
      // Equal keys have equal fingerprints, so no repeat is missed; a clash merely costs a
      // comparison. "id" gives 14 + 300 + 100 = 414, bit 30, and "sid" gives 21 + 300 + 105 = 426,
      // bit 42.
      for (std::size_t i = base; i < members.size(); ++i) {
        const std::string& k = members[i].first;
        const std::size_t mix = k.empty() ? 0
                                          : k.size() * 7 + static_cast<unsigned char>(k.back()) * 3 +
                                                static_cast<unsigned char>(k[k.size() / 2]);
        const std::uint64_t bit = std::uint64_t{1} << (mix & 63);
        if (seen & bit)
          for (std::size_t j = base; j < i; ++j)
            if (members[j].first == k) return true;
        seen |= bit;
      }
      return false;
    }
    // Sorting views leaves the members in their order, which the object must keep, and brings
    // equal keys next to each other.
    std::vector<std::string_view> keys;
    keys.reserve(n);
    for (std::size_t i = base; i < members.size(); ++i) keys.emplace_back(members[i].first);
    std::sort(keys.begin(), keys.end());
    return std::adjacent_find(keys.begin(), keys.end()) != keys.end();
  }

  static int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Moves on only when all four digits are valid: "20AC" gives 0x20AC.
  bool hex4(unsigned& cp) {
    if (end_ - p_ < 4) return false;
    cp = 0;
    for (int i = 0; i < 4; ++i) {
      const int d = hex_digit(p_[i]);
      if (d < 0) return false;
      cp = cp * 16 + static_cast<unsigned>(d);
    }
    p_ += 4;
    return true;
  }

  // U+20AC takes the three-byte branch and becomes E2 82 AC. Surrogates must not be passed in;
  // string() has refused or combined them by then.
  static void put_utf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }

  // At the opening quote; the text must be UTF-8 without control characters.
  bool string(std::string& out) {
    // Strings are decoded in runs: plain ASCII is copied in one append, then the byte that stopped
    // the run decides whether to finish, fail, copy a UTF-8 sequence or resolve an escape.
    ++p_;
    for (;;) {
      const char* run = p_;
      while (p_ < end_) {
        const auto c = static_cast<unsigned char>(*p_);
        if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
        ++p_;
      }
      out.append(run, p_);
      if (p_ == end_) return false;
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        ++p_;
        return true;
      }
      if (c < 0x20) return false;
      if (c >= 0x80) {
        const std::size_t len =
            utf8_sequence(reinterpret_cast<const unsigned char*>(p_), static_cast<std::size_t>(end_ - p_));
        if (len == 0) return false;
        out.append(p_, len);
        p_ += len;
        continue;
      }
      if (++p_ == end_) return false;
      switch (*p_++) {
        case '"': out.push_back('"'); break;
        case '\\': out.push_back('\\'); break;
        case '/': out.push_back('/'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'u': {
          unsigned cp = 0;
          if (!hex4(cp)) return false;
          // A low half may only follow a high one, which the next branch reads itself.
          if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            unsigned low = 0;
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
            p_ += 2;
            if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          put_utf8(out, cp);
          break;
        }
        default: return false;
      }
    }
  }

  static bool digit(char c) { return c >= '0' && c <= '9'; }

  // As the library reads them: a negative integer is signed, a non-negative one unsigned,
  // anything with a fraction or an exponent a double.
  bool number(Json& out) {
    const char* start = p_;
    if (p_ < end_ && *p_ == '-') ++p_;
    if (p_ == end_) return false;
    // A leading zero ends the integer part, so in 01 the 1 is left over and the caller fails on
    // it.
    if (*p_ == '0') {
      ++p_;
    } else if (digit(*p_)) {
      while (p_ < end_ && digit(*p_)) ++p_;
    } else {
      return false;
    }
    bool integral = true;
    if (p_ < end_ && *p_ == '.') {
      integral = false;
      ++p_;
      if (p_ == end_ || !digit(*p_)) return false;
      while (p_ < end_ && digit(*p_)) ++p_;
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
      integral = false;
      ++p_;
      if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ == end_ || !digit(*p_)) return false;
      while (p_ < end_ && digit(*p_)) ++p_;
    }
    // Integers that do not fit fail here and go to the library: 18446744073709551615 is still read
    // as unsigned, one more is not. -0 becomes a signed 0.
    if (integral && *start == '-') {
      std::int64_t v = 0;
      const auto r = std::from_chars(start, p_, v);
      if (r.ec != std::errc() || r.ptr != p_) return false;
      out = Json(static_cast<Json::number_integer_t>(v));
    } else if (integral) {
      std::uint64_t v = 0;
      const auto r = std::from_chars(start, p_, v);
      if (r.ec != std::errc() || r.ptr != p_) return false;
      out = Json(static_cast<Json::number_unsigned_t>(v));
    } else {
      double v = 0;
      const auto r = std::from_chars(start, p_, v);
      // Too large an exponent, as in 1e999, is reported as out of range and so also goes to the
      // library.
      if (r.ec != std::errc() || r.ptr != p_ || !std::isfinite(v)) return false;
      out = Json(v);
    }
    return true;
  }

  const char* p_;
  const char* end_;
  int max_depth_;
  std::vector<Level> scratch_;
};

// Whether objects and arrays nest deeper than `limit` anywhere in the text (strings skipped).
bool nests_deeper(std::string_view text, int limit) {
  // Counts like DirectReader, the outermost container being 1: [[1]] is deeper than limit 1 but
  // not 2. Brackets are not matched by kind, since the parser that runs next refuses such text.
  int depth = 0;
  bool in_string = false;
  for (const char *p = text.data(), *end = p + text.size(); p < end; ++p) {
    const char c = *p;
    if (in_string) {
      // Skips the escaped character, so that \" does not end the string.
      if (c == '\\') ++p;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '{' || c == '[') {
      if (++depth > limit) return true;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return false;
}

}  // namespace

namespace {
// The direct reader, or the library's parser when it gives up.
Json read_ordered(std::string_view text, int direct_depth) {
  {
    // The inner block frees a partial result before the second parser starts building.
    Json direct;
    if (DirectReader(text, direct_depth).read(direct)) return direct;
  }
  Json root;
  Builder builder(root);
  Json::sax_parse(text.begin(), text.end(), &builder);
  return root;
}
}  // namespace

// The nesting check runs only after the direct reader has failed, so ordinary text is scanned
// once. It comes before the library's parser, so text that is both malformed and too deep raises
// JsonTooDeep.
nlohmann::ordered_json parse_ordered_json(std::string_view text, int max_depth) {
  {
    Json direct;
    if (DirectReader(text, max_depth).read(direct)) return direct;
  }
  if (nests_deeper(text, max_depth)) throw JsonTooDeep();
  // Depth 0 makes the direct reader give up at the first bracket instead of repeating the work
  // that just failed.
  return read_ordered(text, 0);
}

// The 200 limits only the direct reader: deeper text is not refused but goes to the library's
// parser.
nlohmann::ordered_json parse_ordered_json(std::string_view text) { return read_ordered(text, 200); }

}  // namespace kelmarin
