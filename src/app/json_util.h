#pragma once
// Reading and writing JSON in member-order-keeping documents.
#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <string_view>

namespace kelmarin {

// The same document Json::parse builds (a repeated member keeps its first place and its
// last value; the same errors are thrown), without the cost of looking every member up
// in its object as it is inserted, which makes large objects quadratic to read.
nlohmann::ordered_json parse_ordered_json(std::string_view text);

// A document nested deeper than its reader allows.
class JsonTooDeep : public std::runtime_error {
 public:
  JsonTooDeep() : std::runtime_error("the document is nested too deeply") {}
};
// The same for a document that must not nest objects and arrays deeper than `max_depth`:
// a deeper one throws JsonTooDeep before any of it is built.
nlohmann::ordered_json parse_ordered_json(std::string_view text, int max_depth);

// How json_text lays a document out. With indent < 0 everything stands on one line, items
// parted by item_separator; otherwise every member and element stands on a line of its
// own, indented by `indent` blanks a level, with item_separator at the end of the line.
// Empty objects and arrays are always "{}" and "[]"; no line end follows the last line.
struct JsonLayout {
  int indent = -1;
  std::string_view item_separator = ", ";
  std::string_view key_separator = ": ";
  std::string_view newline = "\n";

  // One item a line with "," at the line ends and ": " after keys.
  static constexpr JsonLayout lines(int indent, std::string_view newline = "\n") {
    return {indent, ",", ": ", newline};
  }
};

// JSON text of a value: members keep their order, text outside ASCII stays as itself
// (bytes that are not UTF-8 become U+FFFD), quotes, backslashes and control characters
// are escaped (the short forms where JSON has them, else \u00xx in lower case).
std::string json_text(const nlohmann::ordered_json& value, const JsonLayout& layout = {});

// The same, appended to `out` as if the value stood `level` levels deep, for writers that
// lay out their outermost object themselves.
void append_json_text(std::string& out, const nlohmann::ordered_json& value, const JsonLayout& layout, int level = 0);
// A string as JSON text, quotes included.
void append_json_string(std::string& out, std::string_view text);

}  // namespace kelmarin
