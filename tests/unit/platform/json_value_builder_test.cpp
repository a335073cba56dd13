/*
 * Checks build_json_value against the JSON library's own parser as the reference. Both must accept
 * and refuse the same texts and build equal values with the same key order. An optional
 * JsonBuildWork counter, passed as the second argument, reports the key steps building took. The
 * last test uses that count to show the cost grows linearly with the number of members.
 */
#include "platform/json_value_builder.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace dorvale::platform {
namespace {

TEST(JsonValueBuilderTest, BuildsWhatTheLibrarysReaderBuilds) {
  // The library's own reader is the reference: the same values, the same key order, a key given
  // again keeping its first place with its last value.
  for (const std::string text : {
           "0",
           "-12.5e+2",
           "18446744073709551615",
           "-9223372036854775808",
           R"("a\"\\\/\b\f\n\r\t\u00e9\ud83d\ude00")",
           R"([true, false, null, {}, [], ""])",
           R"({"b": 1, "a": 2, "c": 3})",
           R"({"a": 1, "b": 2, "a": 3})",
           R"({"a": {"x": 1}, "b": [], "a": [1, {"a": 1, "a": 2}]})",
           R"({"a": [1], "a": {"k": "v"}, "a": null})",
           R"([{"k": 1, "k": 2}, {"k": 3}, [{"": 0, "": 1}]])",
           R"({"\u0061": 1, "a": 2})",
           "{\"\xE5\xA5\x91\": \"\xE7\xB4\x84\"}",
       }) {
    SCOPED_TRACE(text);
    const auto built = build_json_value(text);
    ASSERT_TRUE(built.has_value());
    const Json expected = Json::parse(text);
    EXPECT_EQ(*built, expected);
    // The dump comparison is what checks the order: for {"a": 1, "b": 2, "a": 3} both must give
    // {"a":3,"b":2}.
    EXPECT_EQ(built->dump(), expected.dump());
  }
}

TEST(JsonValueBuilderTest, RefusesWhatTheLibrarysReaderRefuses) {
  for (const std::string text : {
           "",
           "{",
           "[1,]",
           "{\"a\" 1}",
           "1 2",
           "1e400",
           "[-1e400]",
           R"({"a": "\ud800"})",
           R"({"\udc00": 1})",
           "\"\xff\"",
           "{\"a\": \"\xED\xA0\x80\"}",
           "/* comment */ 1",
       }) {
    SCOPED_TRACE(text);
    // With allow_exceptions false the library returns a discarded value instead of throwing, which
    // confirms each text is refused by the reference before build_json_value is checked.
    EXPECT_TRUE(Json::parse(text, nullptr, /*allow_exceptions=*/false).is_discarded());
    EXPECT_FALSE(build_json_value(text).has_value());
  }
}

// Builds an object of members entries whose keys come from key(i) and whose values are i; with 2
// members and keys k0 and k1 it gives {"k0":0,"k1":1}.
std::string object_text(std::size_t members, const std::function<std::string(std::size_t)>& key) {
  std::string text = "{";
  for (std::size_t i = 0; i < members; ++i) {
    if (i > 0) text += ',';
    text += "\"" + key(i) + "\":" + std::to_string(i);
  }
  return text + "}";
}

// Builds the text with a work counter attached and returns the key steps it counted; the build
// itself must succeed.
std::size_t key_steps(const std::string& text) {
  JsonBuildWork work;
  EXPECT_TRUE(build_json_value(text, &work).has_value());
  return work.key_steps;
}

TEST(JsonValueBuilderTest, KeyWorkGrowsWithTheNumberOfMembersNotItsSquare) {
  struct Shape {
    std::string name;
    std::function<std::string(std::size_t members)> text;
  };
  const std::vector<Shape> shapes = {
      {"distinct keys",
       [](std::size_t n) {
         return object_text(n, [](std::size_t i) { return "k" + std::to_string(i); });
       }},
      {"keys with a long common prefix",
       [](std::size_t n) {
         return object_text(n,
                            [](std::size_t i) { return std::string(40, 'p') + std::to_string(i); });
       }},
      {"every key given twice",
       [](std::size_t n) {
         // Keys repeat with period n/2, so each appears exactly twice; for 2 000 members, each of
         // k0 to k999 appears twice.
         return object_text(n, [n](std::size_t i) { return "k" + std::to_string(i % (n / 2)); });
       }},
      {"a typed array's indices",
       [](std::size_t n) {
         return object_text(n, [](std::size_t i) { return std::to_string(i); });
       }},
      {"many small objects",
       [](std::size_t n) {
         std::string text = "[";
         for (std::size_t i = 0; i < n / 4; ++i) {
           // Builds n/4 objects of four members each, with a repeated in each, so the members
           // total n but spread over many small objects.
           text += (i > 0 ? "," : "") + std::string(R"({"a":1,"b":2,"c":3,"a":4})");
         }
         return text + "]";
       }},
  };
  // Each size doubles the one before, so the ratio between neighbouring counts tells linear growth
  // from quadratic growth.
  const std::vector<std::size_t> sizes = {2'000, 4'000, 8'000, 16'000, 32'000};
  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape.name);
    std::size_t previous = 0;
    for (const std::size_t members : sizes) {
      SCOPED_TRACE(members);
      const std::size_t steps = key_steps(shape.text(members));
      // At least one step per member; a few on average with a hash index (n²/2 with a scan).
      EXPECT_GE(steps, members);
      EXPECT_LE(steps, 4 * members);
      if (previous != 0) {
        // Twice the members, about twice the work (a scan does four times as much).
        EXPECT_LE(steps, 5 * previous / 2);
      }
      previous = steps;
    }
  }
}

}  // namespace
}  // namespace dorvale::platform
