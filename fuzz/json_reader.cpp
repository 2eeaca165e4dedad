// The ordered reader must build exactly what the library's parser builds from any bytes,
// types of numbers included, and fail exactly where it fails, with the same error.
#include "app/json_util.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using Json = nlohmann::ordered_json;

namespace {
bool same(const Json& a, const Json& b) {
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Json::value_t::object: {
      if (a.size() != b.size()) return false;
      for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
        if (i.key() != j.key() || !same(*i, *j)) return false;
      return true;
    }
    case Json::value_t::array:
      if (a.size() != b.size()) return false;
      for (std::size_t i = 0; i < a.size(); ++i)
        if (!same(a[i], b[i])) return false;
      return true;
    case Json::value_t::number_float: {
      const double x = a.get<double>(), y = b.get<double>();
      return std::memcmp(&x, &y, sizeof x) == 0;
    }
    default: return a == b;
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Json want, got;
  std::string want_error = "-", got_error = "-";
  try {
    want = Json::parse(text);
    want_error.clear();
  } catch (const Json::exception& e) {
    want_error = e.what();
  }
  try {
    got = kelmarin::parse_ordered_json(text);
    got_error.clear();
  } catch (const Json::exception& e) {
    got_error = e.what();
  }
  if (want_error != got_error || (want_error.empty() && !same(want, got))) std::abort();
  return 0;
}
