/*
 * Checks read_posted_message, which builds a posted message only as far as the bridge key allows.
 * With the right key it builds the whole message, and without it only the command member. Nesting
 * beyond kMaxMessageDepth is refused unread. In every case, the answer built from
 * parse_command_message, carries_bridge_key and not_allowed_error must match the answer to the
 * same text read whole by read_message_text, so a partial read never changes the outcome.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/webkit/bridge_protocol.hpp"
#include "platform/webkit/bridge_script.hpp"

namespace dorvale::platform::webkit {
namespace {

// Each message must carry this exact string under a top-level bridgeKey to be built in full.
constexpr std::string_view kKey = "k3y";

/// What the window answers a message: the refusal's text, or the call it goes on with.
std::string answer(const Result<Json>& read) {
  // A failed read answers with its error text, a message without a string command answers with the
  // parse error, and a command without the key is answered as not allowed.
  if (!read) return read.error().text;
  const Json& message = read.value();
  const auto call = parse_command_message(message);
  if (!call) return call.error().text;
  if (!carries_bridge_key(message, kKey)) return not_allowed_error(call->command);
  return "call " + call->command + " with " + call->args.dump();
}

std::string nested_arrays(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

TEST(PostedMessageTest, OnlyAMessageWithTheKeyIsBuiltAndEveryMessageGetsItsAnswer) {
  // Lone surrogates in a read message, escaped or raw, become this replacement text.
  const std::string replacement = "\xEF\xBF\xBD";
  struct Case {
    std::string name;
    std::string text;
    Json read;              // what the window reads of it
    bool too_deep = false;  // refused unread instead
  };
  // Repeated members count by their last occurrence: a final correct bridgeKey admits the message,
  // a final wrong one does not, and a repeated command counts only if its last value is a string.
  // Texts that are not an object, are not valid JSON, or hold what the library cannot build read
  // as null even without the key.
  const std::vector<Case> cases = {
      {"the key", R"({"command":"echo","args":{"b":1,"a":[2]},"bridgeKey":"k3y"})",
       Json::parse(R"({"command":"echo","args":{"b":1,"a":[2]},"bridgeKey":"k3y"})")},
      {"the key first, escaped",
       R"({"bridgeKey":"k\u0033y","command":"echo","args":{"v":"\ud83d"}})",
       {{"bridgeKey", "k3y"}, {"command", "echo"}, {"args", {{"v", replacement}}}}},
      {"the key given again, right at last",
       R"({"bridgeKey":"x","command":"c","bridgeKey":"k3y"})",
       {{"bridgeKey", "k3y"}, {"command", "c"}}},
      {"no key", R"({"command":"echo","args":{"a":1}})", {{"command", "echo"}}},
      {"a wrong key", R"({"command":"echo","bridgeKey":"k3"})", {{"command", "echo"}}},
      {"a key that is no string",
       R"({"command":"echo","bridgeKey":["k3y"]})",
       {{"command", "echo"}}},
      {"the key only in the arguments",
       R"({"command":"echo","args":{"bridgeKey":"k3y"}})",
       {{"command", "echo"}}},
      {"the key given again, wrong at last",
       R"({"bridgeKey":"k3y","command":"echo","bridgeKey":"x"})",
       {{"command", "echo"}}},
      {"a command that is no string", R"({"command":7,"args":{"a":1}})", Json::object()},
      {"no command", R"({"args":{"a":1}})", Json::object()},
      {"a command given again as an object", R"({"command":"a","command":{"x":1}})",
       Json::object()},
      {"a command given again as a string",
       R"({"command":{"x":1},"command":"b"})",
       {{"command", "b"}}},
      {"a command with a lone surrogate",
       "{\"command\":\"e\xED\xA0\x80\"}",
       {{"command", "e" + replacement}}},
      {"an array", R"([{"command":"echo","bridgeKey":"k3y"}])", Json()},
      {"a string", R"("echo")", Json()},
      {"no JSON", "{\"command\":\"echo\"", Json()},
      {"nothing", "", Json()},
      {"text after the object", R"({"command":"echo"} 1)", Json()},
      {"a byte-order mark", "\xEF\xBB\xBF{\"command\":\"echo\"}", Json()},
      {"no key and a number beyond a double", R"({"command":"echo","args":{"n":1e400}})", Json()},
      {"no key and bytes that are no UTF-8", "{\"command\":\"echo\",\"args\":\"\xff\"}", Json()},
      {"no key, nesting at the limit",
       R"({"command":"echo","args":)" + nested_arrays(kMaxMessageDepth - 1) + "}",
       {{"command", "echo"}}},
      {"no key, nesting beyond the limit",
       R"({"command":"echo","args":)" + nested_arrays(kMaxMessageDepth) + "}", Json(), true},
      {"the key, nesting beyond the limit",
       R"({"command":"echo","bridgeKey":"k3y","args":)" + nested_arrays(kMaxMessageDepth) + "}",
       Json(), true},
      {"the key, nesting beyond the limit before it",
       R"({"args":)" + nested_arrays(kMaxMessageDepth) + R"(,"command":"echo","bridgeKey":"k3y"})",
       Json(), true},
      {"nesting beyond the limit, then text that is no JSON",
       R"({"command":"echo","args":)" + nested_arrays(kMaxMessageDepth) + "]", Json()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto read = read_posted_message(c.text, kKey);
    if (c.too_deep) {
      // A message nested beyond the limit is refused before reading, with or without the key and
      // wherever the deep member lies. With kMaxMessageDepth - 1 arrays inside the object the
      // message is exactly at the limit and still reads, but deep text that is also not JSON reads
      // as null instead.
      ASSERT_FALSE(read);
      EXPECT_EQ(read.error().text, too_deep_message_error());
    } else {
      ASSERT_TRUE(read) << read.error().text;
      // Reads are compared as dumped text so that key order counts: in the escaped case, bridgeKey
      // comes first and must stay first.
      EXPECT_EQ(read->dump(), c.read.dump());
    }
    // The answer is the one the whole message gets.
    EXPECT_EQ(answer(read), answer(read_message_text(c.text)));
  }
}

}  // namespace
}  // namespace dorvale::platform::webkit
