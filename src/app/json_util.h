#pragma once
// Reading JSON into member-order-keeping documents.
#include <nlohmann/json.hpp>

#include <string_view>

namespace kelmarin {

// The same document Json::parse builds (a repeated member keeps its first place and its
// last value; the same errors are thrown), without the cost of looking every member up
// in its object as it is inserted, which makes large objects quadratic to read.
nlohmann::ordered_json parse_ordered_json(std::string_view text);

}  // namespace kelmarin
