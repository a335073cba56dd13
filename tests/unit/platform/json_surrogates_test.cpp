#include "platform/json_surrogates.hpp"

#include <gtest/gtest.h>

#include <string>

namespace dorvale::platform {
namespace {

TEST(ReplaceLoneSurrogates, ReplacesUnpairedOnesAndLeavesEverythingElse) {
  struct Case {
    std::string text;
    std::string replaced;
  };
  for (const auto& c : {
           Case{R"(["\ud83d"])", R"(["\ufffd"])"},
           Case{R"(["\uDFFF\uD800"])", R"(["\ufffd\ufffd"])"},
           Case{R"(["\ud83d\ude00"])", R"(["\ud83d\ude00"])"},
           Case{R"(["\ud800\ud83d\ude00\udc00"])", R"(["\ufffd\ud83d\ude00\ufffd"])"},
           Case{R"(["\ud83d\n"])", R"(["\ufffd\n"])"},
           // Text that only looks like an escape.
           Case{R"(["\\ud83d", "\"\\", "\\\ud83d"])", R"(["\\ud83d", "\"\\", "\\\ufffd"])"},
           Case{R"(["\u00e9\uD7FF\uE000"])", R"(["\u00e9\uD7FF\uE000"])"},
           Case{R"({"\ud83d": 1})", R"({"\ufffd": 1})"},
           // Outside strings nothing is an escape (the reader refuses such text anyway).
           Case{R"(\ud83d)", R"(\ud83d)"},
           // Surrogates written as bytes of their own.
           Case{"[\"\xED\xA0\xBD\"]", "[\"\xEF\xBF\xBD\"]"},
           Case{"[\"\xED\xA0\xBD\xED\xB8\x80\"]", "[\"\xF0\x9F\x98\x80\"]"},
           Case{"[\"\xED\xB8\x80\xED\xA0\xBD\"]", "[\"\xEF\xBF\xBD\xEF\xBF\xBD\"]"},
           Case{"[\"\xED\xA0\"]", "[\"\xED\xA0\"]"},
           // Truncated escapes are left for the reader to refuse.
           Case{R"(["\ud8)", R"(["\ud8)"},
           Case{R"(["\)", R"(["\)"},
           Case{"", ""},
       }) {
    EXPECT_EQ(replace_lone_surrogates(c.text), c.replaced) << c.text;
  }
}

}  // namespace
}  // namespace dorvale::platform
