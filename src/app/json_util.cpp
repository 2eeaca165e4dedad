#include "app/json_util.h"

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
    Json* obj = put_container(Json::object());
    stack_.push_back({obj, {}, {}});
    return true;
  }
  bool key(std::string& k) {
    stack_.back().key = std::move(k);
    return true;
  }
  bool end_object() {
    stack_.pop_back();
    return true;
  }
  bool start_array(std::size_t) {
    Json* arr = put_container(Json::array());
    stack_.push_back({arr, {}, {}});
    return true;
  }
  bool end_array() {
    stack_.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    throw e;
  }

 private:
  struct Frame {
    Json* value;
    std::string key;
    std::unique_ptr<std::unordered_map<std::string, std::size_t>> index;
  };

  bool put(Json&& v) {
    (void)put_container(std::move(v));
    return true;
  }

  // Places a value where the parser stands and returns where it now lives.
  Json* put_container(Json&& v) {
    if (stack_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Frame& f = stack_.back();
    if (f.value->is_array()) {
      auto& arr = f.value->get_ref<Json::array_t&>();
      arr.push_back(std::move(v));
      return &arr.back();
    }
    auto& obj = static_cast<ObjectBase&>(f.value->get_ref<Json::object_t&>());
    if (const auto at = find(f, obj); at != obj.size()) {
      obj[at].second = std::move(v);
      return &obj[at].second;
    }
    if (f.index) f.index->emplace(f.key, obj.size());
    obj.emplace_back(std::move(f.key), std::move(v));
    return &obj.back().second;
  }

  std::size_t find(Frame& f, const ObjectBase& obj) {
    if (!f.index && obj.size() >= kLinearLimit) {
      f.index = std::make_unique<std::unordered_map<std::string, std::size_t>>();
      for (std::size_t i = 0; i < obj.size(); ++i) f.index->emplace(obj[i].first, i);
    }
    if (f.index) {
      const auto it = f.index->find(f.key);
      return it == f.index->end() ? obj.size() : it->second;
    }
    for (std::size_t i = 0; i < obj.size(); ++i)
      if (obj[i].first == f.key) return i;
    return obj.size();
  }

  Json& root_;
  std::vector<Frame> stack_;
};

}  // namespace

nlohmann::ordered_json parse_ordered_json(std::string_view text) {
  Json root;
  Builder builder(root);
  Json::sax_parse(text.begin(), text.end(), &builder);
  return root;
}

}  // namespace kelmarin
