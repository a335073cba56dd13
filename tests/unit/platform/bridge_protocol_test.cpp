#include "platform/webkit/bridge_protocol.hpp"

#include <gtest/gtest.h>

namespace dorvale::platform::webkit {
namespace {

TEST(CommandMessageTest, ReadsCommandAndArguments) {
  struct Case {
    Json message;
    std::string command;
    Json args;
  };
  const std::vector<Case> cases = {
      {{{"command", "echo"}, {"args", {{"a", 1}}}}, "echo", {{"a", 1}}},
      {{{"command", "echo"}}, "echo", Json::object()},
      {{{"command", ""}, {"args", Json::object()}, {"extra", true}}, "", Json::object()},
      // Arguments that are no object carry no keys; the command's own checks answer for them.
      {{{"command", "echo"}, {"args", nullptr}}, "echo", Json::object()},
      {{{"command", "echo"}, {"args", "x"}}, "echo", Json::object()},
      {{{"command", "echo"}, {"args", Json::array({1, 2})}}, "echo", Json::object()},
      {{{"command", "echo"}, {"args", 5}}, "echo", Json::object()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message.dump());
    const auto call = parse_command_message(c.message);
    ASSERT_TRUE(call) << call.error().text;
    EXPECT_EQ(call->command, c.command);
    EXPECT_EQ(call->args, c.args);
  }
}

TEST(CommandMessageTest, RefusesWhatIsNoCall) {
  struct Case {
    Json message;
    std::string error;
  };
  const std::vector<Case> cases = {
      {Json(), "invalid command message: expected an object"},
      {Json::array({"echo"}), "invalid command message: expected an object"},
      {Json("echo"), "invalid command message: expected an object"},
      {Json::object(), "invalid command message: `command` must be a string"},
      {{{"command", 1}}, "invalid command message: `command` must be a string"},
      {{{"args", "x"}}, "invalid command message: `command` must be a string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message.dump());
    const auto call = parse_command_message(c.message);
    ASSERT_FALSE(call);
    EXPECT_EQ(call.error().text, c.error);
  }
}

TEST(MessageTextTest, ReadsUnpairedSurrogatesAsReplacementCharacters) {
  struct Case {
    std::string name;
    std::string text;
    Json message;
  };
  const std::string replacement = "\xEF\xBF\xBD";
  const std::string grinning = "\xF0\x9F\x98\x80";  // U+1F600, "\ud83d\ude00" in UTF-16
  const std::vector<Case> cases = {
      {"lone high escape",
       R"({"command":"c","args":{"html":"a\ud83db"}})",
       {{"command", "c"}, {"args", {{"html", "a" + replacement + "b"}}}}},
      {"lone low escape at the end",
       R"({"command":"c","args":{"html":"a\udE00"}})",
       {{"command", "c"}, {"args", {{"html", "a" + replacement}}}}},
      {"reversed pair",
       R"({"command":"c","args":{"v":["\ude00\ud83d"]}})",
       {{"command", "c"}, {"args", {{"v", {replacement + replacement}}}}}},
      {"high before a pair",
       R"({"command":"c","args":{"v":"\ud83d\ud83d\ude00"}})",
       {{"command", "c"}, {"args", {{"v", replacement + grinning}}}}},
      {"lone surrogate in a key",
       R"({"command":"c","args":{"\udc00":1}})",
       {{"command", "c"}, {"args", {{replacement, 1}}}}},
      {"pair stays",
       R"({"command":"c","args":{"v":"\ud83d\ude00"}})",
       {{"command", "c"}, {"args", {{"v", grinning}}}}},
      // An escaped backslash before "ud83d" is text, not an escape.
      {"escaped backslash",
       R"({"command":"c","args":{"v":"\\ud83d\"\\"}})",
       {{"command", "c"}, {"args", {{"v", "\\ud83d\"\\"}}}}},
      {"other escapes",
       R"({"command":"c","args":{"v":"\n\t\u00e9\/"}})",
       {{"command", "c"}, {"args", {{"v", "\n\t\xC3\xA9/"}}}}},
      // The same surrogates written as bytes of their own (ED A0..BF 80..BF).
      {"lone high bytes",
       "{\"command\":\"c\",\"args\":{\"v\":\"a\xED\xA0\xBD"
       "b\"}}",
       {{"command", "c"}, {"args", {{"v", "a" + replacement + "b"}}}}},
      {"lone low bytes",
       "{\"command\":\"c\",\"args\":{\"v\":\"\xED\xB8\x80\"}}",
       {{"command", "c"}, {"args", {{"v", replacement}}}}},
      {"pair of bytes",
       "{\"command\":\"c\",\"args\":{\"v\":\"\xED\xA0\xBD\xED\xB8\x80\"}}",
       {{"command", "c"}, {"args", {{"v", grinning}}}}},
      {"well-formed text",
       "{\"command\":\"c\",\"args\":{\"v\":\"\xE5\xA5\x91\xED\x9F\xBF\"}}",
       {{"command", "c"}, {"args", {{"v", "\xE5\xA5\x91\xED\x9F\xBF"}}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto read = read_message_text(c.text);
    ASSERT_TRUE(read) << read.error().text;
    const Json& message = read.value();
    EXPECT_EQ(message, c.message) << message.dump();
    // The repaired call reaches the dispatcher with its arguments.
    EXPECT_TRUE(parse_command_message(message));
  }
}

TEST(MessageTextTest, TextThatIsNoJsonIsNull) {
  for (const std::string text :
       {"", "{", "{\"command\":\"c\"", "\xff", "{\"v\":\"\\ud83\"}", "{\"v\":\"\\x\"}", "\"\\"}) {
    SCOPED_TRACE(text);
    const auto read = read_message_text(text);
    ASSERT_TRUE(read) << read.error().text;
    EXPECT_TRUE(read->is_null());
  }
}

TEST(MessageTextTest, MessagesNestingDeeperThanTheLimitAreRefusedAsSuch) {
  const auto message = [](std::size_t arrays, std::string_view after = "") {
    return R"({"command":"c","args":{"v":)" + std::string(arrays, '[') + std::string(arrays, ']') +
           "}}" + std::string(after);
  };
  const std::string too_deep = "invalid command message: nested more than 64 levels deep";
  EXPECT_EQ(too_deep_message_error(), too_deep);
  // The message object and its arguments are two levels of their own.
  const auto at_limit = read_message_text(message(kMaxMessageDepth - 2));
  ASSERT_TRUE(at_limit);
  EXPECT_TRUE(at_limit->is_object());
  for (const std::size_t arrays : {kMaxMessageDepth - 1, std::size_t{200000}}) {
    SCOPED_TRACE(arrays);
    const auto read = read_message_text(message(arrays));
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().text, too_deep);
  }
  // Text that is no JSON says so, however deep it goes before it breaks.
  const auto broken = read_message_text(message(kMaxMessageDepth, ","));
  ASSERT_TRUE(broken);
  EXPECT_TRUE(broken->is_null());
}

TEST(PluginCommandTest, SplitsNameAndOperation) {
  struct Case {
    std::string command;
    std::optional<std::pair<std::string, std::string>> parts;
  };
  const std::vector<Case> cases = {
      {"plugin:app|version", std::pair{"app", "version"}},
      {"plugin:dialog|open|more", std::pair{"dialog", "open|more"}},
      {"plugin:app", std::nullopt},
      {"plugin:|version", std::nullopt},
      {"plugin:app|", std::nullopt},
      {"Plugin:app|version", std::nullopt},
      {"load_settings", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const auto split = split_plugin_command(c.command);
    ASSERT_EQ(split.has_value(), c.parts.has_value());
    if (split) {
      EXPECT_EQ(split->plugin, c.parts->first);
      EXPECT_EQ(split->operation, c.parts->second);
    }
  }
}

TEST(ReplyEnvelopeTest, CarriesTheValueOrTheErrorText) {
  EXPECT_EQ(reply_envelope(true, Json{{"b", 1}, {"a", 2}}), R"({"ok":true,"value":{"b":1,"a":2}})");
  EXPECT_EQ(reply_envelope(true, nullptr), R"({"ok":true,"value":null})");
  EXPECT_EQ(reply_envelope(false, "Command x not found"),
            R"({"ok":false,"error":"Command x not found"})");
  // Text that is not UTF-8 does not stop the answer.
  EXPECT_EQ(reply_envelope(true, std::string("a\xff")),
            "{\"ok\":true,\"value\":\"a\xEF\xBF\xBD\"}");
}

TEST(AppPageTest, UrlsOnTheSchemeOrTheDevelopmentServer) {
  struct Case {
    std::string page;
    std::string dev_server;
    std::string url;
  };
  const std::vector<Case> cases = {
      {"index.html", "", "dorvale://localhost/index.html"},
      {"/index.html", "", "dorvale://localhost/index.html"},
      {"index.html", "http://localhost:5173", "http://localhost:5173/index.html"},
      {"index.html", "http://localhost:5173/", "http://localhost:5173/index.html"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page + " " + c.dev_server);
    EXPECT_EQ(app_page_url(c.page, c.dev_server), c.url);
  }
}

TEST(AppPageTest, OnlyTheApplicationsOwnPagesAreLocal) {
  struct Case {
    std::string uri;
    std::string dev_server;
    bool local;
  };
  const std::vector<Case> cases = {
      {"dorvale://localhost/index.html", "", true},
      {"dorvale://localhost/index.html#/settings", "http://localhost:5173", true},
      {"dorvale://localhost.evil.example/index.html", "", false},
      {"dorvale://other/index.html", "", false},
      {"https://crowdworks.jp/timesheets", "", false},
      {"http://localhost:5173/index.html", "", false},
      {"http://localhost:5173/index.html", "http://localhost:5173", true},
      {"http://localhost:5173", "http://localhost:5173/", true},
      {"http://localhost:51730/index.html", "http://localhost:5173", false},
      {"", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri + " " + c.dev_server);
    EXPECT_EQ(is_local_page(c.uri, c.dev_server), c.local);
  }
}

TEST(SameOriginTest, ComparesSchemeHostAndPort) {
  struct Case {
    std::string a;
    std::string b;
    bool same;
  };
  const std::vector<Case> cases = {
      {"https://crowdworks.jp/login/", "https://crowdworks.jp/timesheets?x#y", true},
      {"dorvale://localhost/index.html", "dorvale://localhost/other.html", true},
      {"https://crowdworks.jp/", "http://crowdworks.jp/", false},
      {"https://crowdworks.jp/", "https://crowdworks.jp:8443/", false},
      {"https://crowdworks.jp/", "https://sso.example.com/", false},
      {"not a url", "not a url", false},
      // A stray "%" spoils neither side; the origin is still compared in full.
      {"https://crowdworks.jp/login/?rate=100%", "https://crowdworks.jp/timesheets#50%", true},
      {"https://crowdworks.jp/%zz", "https://crowdworks.jp:8443/%zz", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a + " " + c.b);
    EXPECT_EQ(same_origin(c.a, c.b), c.same);
  }
}

TEST(EventDeliveryTest, ScriptHandsNameAndPayloadToTheBridge) {
  EXPECT_EQ(event_delivery_script("crowdworks-login-state", "logged_in"),
            "window.__NATIVE_BRIDGE__ && window.__NATIVE_BRIDGE__.__deliver("
            "\"crowdworks-login-state\", \"logged_in\"), undefined");
  // Quotes and script-ending text stay inside the JSON strings.
  EXPECT_EQ(event_delivery_script("e\"v", Json{{"t", "</script>'"}}),
            "window.__NATIVE_BRIDGE__ && window.__NATIVE_BRIDGE__.__deliver("
            "\"e\\\"v\", {\"t\":\"</script>'\"}), undefined");
}

}  // namespace
}  // namespace dorvale::platform::webkit
