/*
 * Tests the JSON scanner in two roles. parse_json_value builds a Json from text that must hold
 * exactly one value within a nesting bound. JsonScanner is a cursor whose take, peek, read_string,
 * read_value and skip_value steps walk a document piece by piece. The cases fix which texts are
 * refused and show that depth is checked without building anything. They also show that skip_value
 * accepts valid values the library cannot build, such as numbers beyond a double or lone
 * surrogates.
 */
#include "platform/json_scanner.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dorvale::platform {
namespace {

// Gives depth opening brackets, then as many closing ones, so the value is depth arrays deep:
// nested_arrays(3) is "[[[]]]".
std::string nested_arrays(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

TEST(JsonScannerTest, ParsesOneValueWithWhiteSpaceAround) {
  struct Case {
    std::string text;
    Json value;
  };
  const std::vector<Case> cases = {
      {"0", 0},
      {" \t\r\n-12.5e+2 \n", -1250.0},
      {"\"a\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e9\\ud83d\\ude00\"", "a\"\\/\b\f\n\r\té😀"},
      {"[true, false, null, {}, [], \"\"]",
       Json::array({true, false, nullptr, Json::object(), Json::array(), ""})},
      {R"({"b": {"c": [1E2, 0.5e-1]}, "a": 1})",
       Json::parse(R"({"b": {"c": [100.0, 0.05]}, "a": 1})")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The bound of 8 is above every case's nesting, so only the syntax decides here.
    const auto value = parse_json_value(c.text, 8);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, c.value);
    // Comparing the dumped text checks the key order as well, since the fifth case must keep b
    // before a.
    EXPECT_EQ(value->dump(), c.value.dump());  // key order kept
  }
}

TEST(JsonScannerTest, RefusesTextThatIsNotExactlyOneValue) {
  for (const std::string& text : std::vector<std::string>{
           "",
           " ",
           "01",
           "-",
           "1.",
           ".5",
           "+1",
           "1e",
           "1e+",
           "0x1",
           "tru",
           "nul",
           "True",
           "[1,]",
           "[,1]",
           "[1 2]",
           "{\"a\":1,}",
           "{\"a\" 1}",
           "{a:1}",
           "{1:2}",
           "{\"a\"}",
           "\"open",
           "\"\\x\"",
           "\"\\u12\"",
           "\"\\u12g4\"",
           "\"tab\there\"",
           "[1]]",
           "[[1]",
           "{\"a\":1}}",
           "1 2",
           "{}x",
           "// c\n1",
           "1 /* c */",
           "\xEF\xBB\xBF{}",
           "1\f",
           std::string("{}\0 garbage {", 13),
           std::string("[\0]", 3),
       }) {
    SCOPED_TRACE(text);
    // Each text breaks the grammar strictly: a leading zero, a bare sign or point, a comment, a
    // byte-order mark, a form feed, a raw tab in a string, trailing text, or an embedded NUL byte.
    // The NUL byte is kept because the std::string is built with an explicit length.
    EXPECT_FALSE(parse_json_value(text, 8).has_value());
  }
}

TEST(JsonScannerTest, BuildsNothingDeeperThanTheBound) {
  // Depth counts each array or object, so three nested arrays, or an object in an object holding
  // an array, fit a bound of 3, and one level more is refused.
  EXPECT_TRUE(parse_json_value(nested_arrays(3), 3).has_value());
  EXPECT_TRUE(parse_json_value(R"({"a":{"b":[1]}})", 3).has_value());
  EXPECT_FALSE(parse_json_value(nested_arrays(4), 3).has_value());
  EXPECT_FALSE(parse_json_value(R"({"a":{"b":[{}]}})", 3).has_value());
  // Far deeper than any stack holds when built, closed or not.
  EXPECT_FALSE(parse_json_value(nested_arrays(1'000'000), 64).has_value());
  EXPECT_FALSE(parse_json_value(std::string(1'000'000, '['), 64).has_value());
}

TEST(JsonScannerTest, SkipsAnyValidValueUnbuiltButBuildsOnlyWhatTheLibraryHolds) {
  for (const std::string& text : std::vector<std::string>{
           "1e400",
           "-1e400",
           "\"\\ud800\"",
           "\"\\udc00\\ud800\"",
           "[\"x\\uDBFFy\"]",
           "123456789012345678901234567890e999999999999",
           nested_arrays(1'000'000),
           "{\"a\":" + nested_arrays(100'000) + ",\"b\":[{\"c\":" + nested_arrays(100'000) + "}]}",
       }) {
    SCOPED_TRACE(text.substr(0, 40));
    // skip_value only checks syntax and moves past the value, so it succeeds on each of these, and
    // at_end confirms nothing follows. parse_json_value refuses the same texts: numbers out of a
    // double's range, lone or reversed surrogate escapes, and nesting beyond 64.
    JsonScanner skipped(text);
    EXPECT_TRUE(skipped.skip_value());
    EXPECT_TRUE(skipped.at_end());
    EXPECT_FALSE(parse_json_value(text, 64).has_value());
  }
  for (const std::string& text :
       std::vector<std::string>{"[1,", "{\"a\":", std::string(100'000, '[') + "1,]"}) {
    // Truncated or malformed text fails skip_value, including a trailing comma buried under 100
    // 000 open brackets.
    JsonScanner broken(text);
    EXPECT_FALSE(broken.skip_value()) << text.substr(0, 40);
  }
}

TEST(JsonScannerTest, ReadsStringsAndStepsThroughAnObject) {
  // Whitespace around every token is passed over by take, read_string and skip_value alike.
  JsonScanner json(R"( { "k\u0065y" : [1, 2] , "\ud800" : "v", "\ud83d\ude00": 1e400 } )");
  ASSERT_TRUE(json.take('{'));
  EXPECT_EQ(json.read_string(), "key");
  ASSERT_TRUE(json.take(':'));
  // read_value(1) builds this array because it is one level deep, within its bound.
  EXPECT_EQ(json.read_value(1), Json::array({1, 2}));
  ASSERT_TRUE(json.take(','));
  // A lone surrogate stands for itself, in the bytes UTF-8 would give it.
  EXPECT_EQ(json.read_string(), "\xED\xA0\x80");
  ASSERT_TRUE(json.take(':'));
  EXPECT_EQ(json.peek(), '"');
  // After peek shows a value's first character, the whole value can be skipped, here a string with
  // a lone surrogate and later a number beyond a double.
  EXPECT_TRUE(json.skip_value());
  ASSERT_TRUE(json.take(','));
  EXPECT_EQ(json.read_string(), "😀");
  ASSERT_TRUE(json.take(':'));
  EXPECT_TRUE(json.skip_value());
  // take refuses a character that is not next and leaves the cursor in place, so the following
  // take('}') still succeeds.
  EXPECT_FALSE(json.take(','));
  EXPECT_TRUE(json.take('}'));
  EXPECT_TRUE(json.at_end());
  // Past the end, peek reports the NUL character.
  EXPECT_EQ(json.peek(), '\0');
}

}  // namespace
}  // namespace dorvale::platform
