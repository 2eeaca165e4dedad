#pragma once
// Equality of two documents in types too: the library reads 1 as unsigned and -1 as signed,
// and -0.0 is not 0.0. Used by the reader's tests and its fuzz target.
#include <nlohmann/json.hpp>

#include <cstring>

namespace kelmarin::test {

inline bool same_json(const nlohmann::ordered_json& a, const nlohmann::ordered_json& b) {
  using Json = nlohmann::ordered_json;
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Json::value_t::object: {
      if (a.size() != b.size()) return false;
      for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
        if (i.key() != j.key() || !same_json(*i, *j)) return false;
      return true;
    }
    case Json::value_t::array:
      if (a.size() != b.size()) return false;
      for (std::size_t i = 0; i < a.size(); ++i)
        if (!same_json(a[i], b[i])) return false;
      return true;
    case Json::value_t::number_float: {
      const double x = a.get<double>(), y = b.get<double>();
      return std::memcmp(&x, &y, sizeof x) == 0;
    }
    default: return a == b;
  }
}

}  // namespace kelmarin::test
