// The ordered reader must build exactly what the library's parser builds from any bytes,
// types of numbers included, and fail exactly where it fails, with the same error.
#include "app/json_util.h"
#include "../tests/json_same.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using Json = nlohmann::ordered_json;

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
  if (want_error != got_error || (want_error.empty() && !kelmarin::test::same_json(want, got))) std::abort();
  return 0;
}
