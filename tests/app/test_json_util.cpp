#include "app/json_util.h"

#include <gtest/gtest.h>

#include <string>

using namespace kelmarin;
using Json = nlohmann::ordered_json;

TEST(ParseOrderedJson, BuildsWhatTheLibraryBuilds) {
  std::string big = "{";
  for (int i = 0; i < 300; ++i) big += "\"k" + std::to_string(i % 250) + "\": [" + std::to_string(i) + ", {\"a\": 1, \"a\": 2}],";
  big += "\"last\": null}";
  for (const std::string& text :
       {std::string(R"({"b": 1, "a": {"y": [1, 2.5, "x", true, null], "x": {}}, "b": 3})"), std::string("[]"),
        std::string(R"("just text")"), std::string("-12"), std::string(R"({"ü": "\u00e9\ud83d\ude00"})"), big}) {
    const Json want = Json::parse(text);
    const Json got = parse_ordered_json(text);
    EXPECT_EQ(got, want) << text.substr(0, 80);
    EXPECT_EQ(got.dump(), want.dump()) << text.substr(0, 80);  // member order too
  }
}

TEST(ParseOrderedJson, RejectsWhatTheLibraryRejects) {
  for (const std::string& text : {std::string("{"), std::string(R"({"a" 1})"), std::string("[1,]"), std::string(""),
                                 std::string("\xff"), std::string("{} x")}) {
    std::string want, got;
    try { const Json j = Json::parse(text); (void)j; } catch (const Json::exception& e) { want = e.what(); }
    try { (void)parse_ordered_json(text); } catch (const Json::exception& e) { got = e.what(); }
    EXPECT_FALSE(want.empty()) << text;
    EXPECT_EQ(got, want) << text;
  }
}

TEST(JsonText, CompactFormKeepsOrderAndCharacters) {
  const Json value = Json::parse(R"({"b": {"x": [1, true, null, {}], "e": []}, "a": "q\"\\\n\t\u0001/ü日\u007f"})");
  EXPECT_EQ(json_text(value), "{\"b\": {\"x\": [1, true, null, {}], \"e\": []}, \"a\": \"q\\\"\\\\\\n\\t\\u0001/ü日\x7f\"}");
  EXPECT_EQ(json_text(Json::object()), "{}");
}

TEST(JsonText, LayoutSetsIndentSeparatorsAndLineEnds) {
  const Json value = Json::parse(R"({"a": [1, {"b": null}], "c": {}, "d": []})");
  EXPECT_EQ(json_text(value, JsonLayout::lines(4, "\r\n")),
            "{\r\n    \"a\": [\r\n        1,\r\n        {\r\n            \"b\": null\r\n        }\r\n    ],\r\n"
            "    \"c\": {},\r\n    \"d\": []\r\n}");
  EXPECT_EQ(json_text(value, {-1, ",", ":", "\n"}), R"({"a":[1,{"b":null}],"c":{},"d":[]})");
  EXPECT_EQ(json_text(Json(2.5)), "2.5");
  EXPECT_EQ(json_text(Json(std::uint64_t{18446744073709551615u})), "18446744073709551615");
}
