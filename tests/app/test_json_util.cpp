/*
 * Holds parse_ordered_json to the JSON library's own parser: for the same text both must give the
 * same document or the same error message. The first two tests compare directly; the edge cases
 * and the randomly damaged documents go through reads_like_the_library, which puts both outcomes
 * into its failure message. The expected result is thus computed at run time and not written down.
 * The json_text tests at the end work the other way, comparing the written form with exact
 * strings.
 */
#include "app/json_util.h"
#include "json_same.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace kelmarin;
using Json = nlohmann::ordered_json;

TEST(ParseOrderedJson, BuildsWhatTheLibraryBuilds) {
  std::string big = "{";
  // The names run from k0 to k249 and then start again, so k0 to k49 occur twice. Which value and
  // which place a repeated member gets is left to the library to decide.
  for (int i = 0; i < 300; ++i)
    big += "\"k" + std::to_string(i % 250) + "\": [" + std::to_string(i) + ", {\"a\": 1, \"a\": 2}],";
  // The loop leaves a comma behind, so one more member is needed to end the object validly.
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
    try {
      const Json j = Json::parse(text);
      (void)j;
    } catch (const Json::exception& e) {
      want = e.what();
    }
    try {
      (void)parse_ordered_json(text);
    } catch (const Json::exception& e) {
      got = e.what();
    }
    // Without this check a text that both parsers accept would pass, as two empty messages are
    // equal.
    EXPECT_FALSE(want.empty()) << text;
    EXPECT_EQ(got, want) << text;
  }
}

namespace {

// parse_ordered_json against the library's own parser: the same document, or the same error.
::testing::AssertionResult reads_like_the_library(const std::string& text) {
  // An empty optional means that the parser threw, which keeps a failure apart from a document
  // that is the JSON value null.
  std::optional<Json> want, got;
  std::string want_error, got_error;
  try {
    want = Json::parse(text);
  } catch (const Json::exception& e) {
    want_error = e.what();
  }
  try {
    got = parse_ordered_json(text);
  } catch (const Json::exception& e) {
    got_error = e.what();
  }
  // same_json is reached only when both sides hold a document: the first condition has ruled out a
  // mixed outcome, and testing want rules out two failures.
  if (want.has_value() != got.has_value() || want_error != got_error || (want && !test::same_json(*want, *got)))
    return ::testing::AssertionFailure() << "for " << ::testing::PrintToString(text) << ": library "
                                         << (want ? want->dump() : want_error) << ", ours "
                                         << (got ? got->dump() : got_error);
  return ::testing::AssertionSuccess();
}

}  // namespace

TEST(ParseOrderedJson, EdgesOfNumbersTextAndLayoutReadAsTheLibraryReadsThem) {
  // The long integers come as pairs around a limit: 18446744073709551615 is the largest unsigned
  // 64-bit value and -9223372036854775808 the smallest signed one, each followed by its neighbour
  // just out of range. The text with a NUL inside is built with its length of 5, because a plain
  // literal would end at the NUL.
  const std::string cases[] = {
      // numbers: signedness, range, forms the grammar refuses
      "0",
      "-0",
      "-0.0",
      "7",
      "-7",
      "1.5e3",
      "1E-2",
      "2.5E+2",
      "18446744073709551615",
      "18446744073709551616",
      "-9223372036854775808",
      "-9223372036854775809",
      "1e400",
      "-1e400",
      "1e-400",
      "4.9e-324",
      "0.1",
      "123456789012345678901234567890",
      "01",
      "1.",
      ".5",
      "+1",
      "-",
      "1e",
      "1e+",
      "0x1",
      "--1",
      "1.5.2",
      // text: escapes, surrogate pairs, UTF-8, control characters
      R"("\u0000")",
      R"("\ud83d\ude00")",
      R"("\ud83d")",
      R"("\ude00")",
      R"("\ud83dx")",
      R"("\ud83d\u0041")",
      R"("\uDBFF\uDFFF")",
      R"("\u00e9\u00E9")",
      R"("\x")",
      R"("\u12")",
      R"("\u12g4")",
      R"("\/\b\f\n\r\t\"\\")",
      "\"a\tb\"",
      "\"\xc3\xa9\"",
      "\"\xc3\"",
      "\"\xed\xa0\x80\"",
      "\"\xf4\x90\x80\x80\"",
      "\"\xe0\x80\x80\"",
      "\"\xf0\x9f\x98\x80\"",
      "\"\x7f\"",
      "\"unterminated",
      std::string("\"a\0b\"", 5),
      // layout and structure
      " \t\r\n[ ]\n",
      "\f[]",
      "\xc2\xa0[]",
      "{} ",
      "[]x",
      "nul",
      "truex",
      "[true,false,null]",
      R"({"":0})",
      R"({"a":1,"a":2})",
      R"({"a":1,})",
      "[1 2]",
      "[1,]",
      R"({"a" 1})",
      R"({1:2})",
      "{",
      "]",
      "",
      " ",
      R"({"a":{"b":[{"c":{}}]},"d":[[],[[]]]})",
  };
  for (const std::string& text : cases) EXPECT_TRUE(reads_like_the_library(text));

  // Members beyond the size that gets an index, with and without a repeated one.
  std::string wide = "{";
  // The text stays open after its last comma, so that each call below can end it its own way: once
  // by repeating k3, once with a new name.
  for (int i = 0; i < 40; ++i) wide += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ",";
  EXPECT_TRUE(reads_like_the_library(wide + "\"k3\": \"again\"}"));
  EXPECT_TRUE(reads_like_the_library(wide + "\"last\": 0}"));
  // Nesting past what the direct reader takes on.
  for (int depth : {199, 200, 201, 300})
    EXPECT_TRUE(reads_like_the_library(std::string(depth, '[') + std::string(depth, ']'))) << depth;
}

TEST(ParseOrderedJson, DamagedDocumentsReadAsTheLibraryReadsThem) {
  // The first two literals have no comma between them and join into one document, so there are two
  // seeds, and round % 2 takes them in turn.
  const std::string seeds[] = {
      R"({"settings": {"theme": "dark", "n": -12, "f": 2.5e-3, "list": [1, "x\u00e9\ud83d\ude00", null]},)"
      R"( "profiles": {"a": {"favorite": true, "logins": [{"user": "J\u00d6RG", "client": "100"}]}}})",
      "[0, -0, 18446744073709551615, \"\\\\\\\"\", {\"\": {}}, [[], {}], \"\xc3\xa4\xe2\x82\xac\"]",
  };
  // Mostly characters that mean something to a JSON reader: brackets, number parts, letters of the
  // literals and escapes, control characters, and bytes that break UTF-8 when they stand alone.
  const std::string alphabet = "{}[]\":,.-+eE0189ubdD ntf\\/\x01\x1f\x7f\x80\xc3\xed\xf4\xff";
  // The standard fixes the output of mt19937, and plain remainders are used instead of library
  // distributions, so a fixed seed gives the same damage on each run and a failure can be
  // repeated.
  std::mt19937 rng(20240201);
  int failures = 0;
  // Stopping after ten failures bounds the output when the two parsers differ widely.
  for (int round = 0; round < 20000 && failures < 10; ++round) {
    std::string text = seeds[round % 2];
    const int edits = 1 + static_cast<int>(rng() % 3);
    // An empty text would make the remainder by text.size() below a division by zero.
    for (int e = 0; e < edits && !text.empty(); ++e) {
      const std::size_t at = rng() % text.size();
      const char c = alphabet[rng() % alphabet.size()];
      switch (rng() % 3) {
        case 0: text[at] = c; break;
        case 1: text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), c); break;
        // erase() cuts its count off at the end of the text, so a position near the end is no
        // problem.
        default: text.erase(at, 1 + rng() % 4); break;
      }
    }
    const auto result = reads_like_the_library(text);
    if (!result) ++failures;
    EXPECT_TRUE(result);
  }
}

TEST(JsonText, CompactFormKeepsOrderAndCharacters) {
  const Json value = Json::parse(R"({"b": {"x": [1, true, null, {}], "e": []}, "a": "q\"\\\n\t\u0001/ü日\u007f"})");
  EXPECT_EQ(json_text(value),
            "{\"b\": {\"x\": [1, true, null, {}], \"e\": []}, \"a\": \"q\\\"\\\\\\n\\t\\u0001/ü日\x7f\"}");
  EXPECT_EQ(json_text(Json::object()), "{}");
}

TEST(JsonText, LayoutSetsIndentSeparatorsAndLineEnds) {
  const Json value = Json::parse(R"({"a": [1, {"b": null}], "c": {}, "d": []})");
  // Each level adds four spaces, while an empty object or array stays closed on its line.
  EXPECT_EQ(json_text(value, JsonLayout::lines(4, "\r\n")),
            "{\r\n    \"a\": [\r\n        1,\r\n        {\r\n            \"b\": null\r\n        }\r\n    ],\r\n"
            "    \"c\": {},\r\n    \"d\": []\r\n}");
  // With an indent of -1 everything stays on one line, and the line end given last does not
  // appear.
  EXPECT_EQ(json_text(value, {-1, ",", ":", "\n"}), R"({"a":[1,{"b":null}],"c":{},"d":[]})");
  EXPECT_EQ(json_text(Json(2.5)), "2.5");
  // Passing through a double would round this value up to 18446744073709551616.
  EXPECT_EQ(json_text(Json(std::uint64_t{18446744073709551615u})), "18446744073709551615");
}
