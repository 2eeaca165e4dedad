#include "app/json_util.h"

#include <charconv>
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
  bool key(std::string& k) {
    stack_[depth_ - 1].key = std::move(k);
    return true;
  }
  bool end_object() {
    Frame& f = stack_[--depth_];
    Json obj(Json::value_t::object);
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
    f.items = Json::array_t();
    return put(std::move(arr));
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    throw e;
  }

 private:
  struct Frame {
    bool object = false;
    std::string key;
    std::vector<std::pair<std::string, Json>> members;
    Json::array_t items;
    std::unique_ptr<std::unordered_map<std::string, std::size_t>> index;
  };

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
    if (const auto at = find(f); at != f.members.size()) {
      f.members[at].second = std::move(v);
      return true;
    }
    if (f.index) f.index->emplace(f.key, f.members.size());
    f.members.emplace_back(std::move(f.key), std::move(v));
    return true;
  }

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
  const unsigned char c = p[0];
  auto cont = [&](std::size_t i, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
    return i < n && p[i] >= lo && p[i] <= hi;
  };
  if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    const unsigned char lo = c == 0xE0 ? 0xA0 : 0x80;
    const unsigned char hi = c == 0xED ? 0x9F : 0xBF;  // no surrogates
    return cont(1, lo, hi) && cont(2) ? 3 : 0;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    const unsigned char lo = c == 0xF0 ? 0x90 : 0x80;
    const unsigned char hi = c == 0xF4 ? 0x8F : 0xBF;
    return cont(1, lo, hi) && cont(2) && cont(3) ? 4 : 0;
  }
  return 0;
}

void put_newline(std::string& out, const JsonLayout& layout, int depth) {
  out.append(layout.newline);
  out.append(static_cast<std::size_t>(depth) * static_cast<std::size_t>(layout.indent), ' ');
}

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
    case Json::value_t::number_float: out.append(v.dump()); return;
    default: out.append("null"); return;  // null, and kinds a file never holds
  }
}

std::string json_text(const Json& value, const JsonLayout& layout) {
  std::string out;
  append_json_text(out, value, layout);
  return out;
}

nlohmann::ordered_json parse_ordered_json(std::string_view text) {
  Json root;
  Builder builder(root);
  Json::sax_parse(text.begin(), text.end(), &builder);
  return root;
}

}  // namespace kelmarin
