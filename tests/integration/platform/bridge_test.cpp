// Application pages on the application scheme, and calls through the page bridge.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>

#include "platform/app_handle.hpp"
#include "platform_fixture.hpp"
#include "test_pages.hpp"

namespace dorvale::platform::testing {
namespace {

// Answers every operation, reached as "plugin:probe|<operation>", with a string naming the
// operation and the calling window's label.
class ProbePlugin final : public Plugin {
 public:
  std::string name() const override { return "probe"; }
  void handle(const std::string& operation, Invocation invocation) override {
    invocation.responder.resolve("probe " + operation + " from " + invocation.window_label);
  }
};

// Gives the listed commands to "main" only and sends every invoke that isn't a plugin's to
// handle_command.
class BridgeTest : public PlatformTest {
 protected:
  void SetUp() override {
    std::map<std::string, std::vector<PermissionGrant>> grants;
    // "unknown_here", "plugin:app|name" and "plugin:missing|thing" are granted so that they pass
    // the permission check and show the not-found answer. "secret" and "Echo" are left ungranted.
    grant(grants,
          {"echo", "fail", "later", "unknown_here", "drop", "keep", "plugin:app|version",
           "plugin:probe|ping", "plugin:missing|thing", "plugin:app|name"},
          "main");
    AppBuilder builder;
    builder.plugin(std::make_unique<ProbePlugin>());
    builder.invoke_handler([this](Invocation invocation) { return handle_command(invocation); });
    ASSERT_TRUE(build(std::move(builder), make_context(app_files(), std::move(grants))));
    main_ = open_window(app_window("main"));
    ASSERT_NE(main_, nullptr);
  }

  // Records every command that reaches the handler, known or not. Returning false for an unknown
  // one makes the page see "Command <name> not found".
  bool handle_command(Invocation& invocation) {
    seen_.add(invocation.command);
    const std::string& command = invocation.command;
    if (command == "echo") {
      invocation.responder.resolve(invocation.args);
    } else if (command == "fail") {
      invocation.responder.reject("it failed: " + invocation.args.value("why", std::string()));
    } else if (command == "later") {
      // The responder is copied into the task, so the answer comes from a worker thread after the
      // handler has returned.
      invocation.app->spawn_task(
          [responder = invocation.responder] { responder.resolve("answered on a worker"); });
    } else if (command == "drop") {
      // Taken, never answered: the responder goes with the invocation.
    } else if (command == "keep") {
      std::lock_guard lock(kept_mutex_);
      // Kept under the mutex because a worker thread later resolves it while the test's main
      // thread checks it.
      kept_ = invocation.responder;
    } else {
      return false;
    }
    return true;
  }

  WindowPtr main_;
  Recorder<std::string> seen_;
  std::mutex kept_mutex_;
  std::optional<Responder> kept_;
};

// The missing asset comes back as an ordinary 404 response rather than a failed fetch.
TEST_F(BridgeTest, ServesTheAppPageWithItsModuleScriptAndStyleSheet) {
  EXPECT_EQ(main_->url(), "dorvale://localhost/index.html");
  const auto page = run_script(*main_,
                               "return { ran: window.moduleRan === true,"
                               " text: document.getElementById('root').textContent,"
                               " background: getComputedStyle(document.body).backgroundColor,"
                               " missing: (await fetch('/assets/none.js')).status };");
  ASSERT_TRUE(page) << page.error().text;
  const Value expected = {
      {"ran", true}, {"text", "ready"}, {"background", "rgb(10, 120, 200)"}, {"missing", 404}};
  EXPECT_EQ(*page, expected);
}

TEST_F(BridgeTest, InvokeSettlesFromWhoeverAnswers) {
  struct Case {
    std::string command;
    std::string args;
    Value outcome;
  };
  // Arguments given as undefined arrive as an empty object. Every rejection reaches the page as a
  // string, and a dropped responder rejects with "the call ended without an answer".
  const std::vector<Case> cases = {
      {"echo", "{ a: 1, b: ['x'] }", {{"resolved", {{"a", 1}, {"b", {"x"}}}}}},
      {"echo", "undefined", {{"resolved", Json::object()}}},
      {"fail", "{ why: 'no disk' }", {{"rejected", "it failed: no disk"}, {"type", "string"}}},
      {"later", "{}", {{"resolved", "answered on a worker"}}},
      {"unknown_here", "{}", {{"rejected", "Command unknown_here not found"}, {"type", "string"}}},
      {"drop", "{}", {{"rejected", "the call ended without an answer"}, {"type", "string"}}},
      {"plugin:app|version", "{}", {{"resolved", "9.8.7"}}},
      {"plugin:app|name",
       "{}",
       {{"rejected", "Command plugin:app|name not found"}, {"type", "string"}}},
      {"plugin:probe|ping", "{}", {{"resolved", "probe ping from main"}}},
      {"plugin:missing|thing",
       "{}",
       {{"rejected", "Command plugin:missing|thing not found"}, {"type", "string"}}},
      // Refused before anything runs: no grant, or a name that differs only in case.
      {"secret", "{}", {{"rejected", "Command secret not allowed by ACL"}, {"type", "string"}}},
      {"Echo", "{}", {{"rejected", "Command Echo not allowed by ACL"}, {"type", "string"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command + " " + c.args);
    const auto outcome = invoke_from_page(*main_, c.command, c.args);
    ASSERT_TRUE(outcome) << outcome.error().text;
    EXPECT_EQ(*outcome, c.outcome);
  }
  const auto seen = seen_.values();
  // plugin:app|version is answered by the application's own plugin and never reaches the handler;
  // the refused names never reach it either.
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "secret"), 0);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "Echo"), 0);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "plugin:app|version"), 0);
}

TEST_F(BridgeTest, MalformedMessagesAreRefusedBeforeAnyHandler) {
  struct Case {
    std::string message;
    std::string error;
  };
  // The last two cases nest 99 arrays, which is past the 64-level limit, once as an object and
  // once as JSON text.
  const std::vector<Case> cases = {
      {"5", "invalid command message: expected an object"},
      {"'echo'", "invalid command message: expected an object"},
      {"null", "invalid command message: expected an object"},
      {"[{ command: 'echo' }]", "invalid command message: expected an object"},
      {"{}", "invalid command message: `command` must be a string"},
      {"{ command: 7 }", "invalid command message: `command` must be a string"},
      {"{ command: null, args: {} }", "invalid command message: `command` must be a string"},
      {"{ args: 5 }", "invalid command message: `command` must be a string"},
      // An object, as the bridge posts it or as JSON text, that nests too deeply to be read.
      {"{ command: 'echo', args: { v: Array.from({ length: 99 }).reduce((v) => [v], []) } }",
       "invalid command message: nested more than 64 levels deep"},
      {"JSON.stringify({ command: 'echo', args: Array.from({ length: 99 }).reduce((v) => [v], []) "
       "})",
       "invalid command message: nested more than 64 levels deep"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // Posted past the bridge, straight into the channel, whose answer is JSON text.
    const auto reply = run_script(
        *main_, "return JSON.parse(await window.webkit.messageHandlers.dorvale.postMessage(" +
                    c.message + "));");
    ASSERT_TRUE(reply) << reply.error().text;
    EXPECT_EQ(*reply, (Value{{"ok", false}, {"error", c.error}}));
  }
  // None of these messages reached the handler.
  EXPECT_EQ(seen_.size(), 0u);
}

TEST_F(BridgeTest, ArgumentsThatAreNoObjectCarryNoKeysPastThePermissionCheck) {
  // The bridge passes whatever the page gives as the arguments on, as they are.
  struct Case {
    std::string command;
    std::string args_js;
    Value outcome;
  };
  // Arguments that aren't an object are replaced by an empty object. A string given to the
  // ungranted "secret" is still refused.
  const std::vector<Case> cases = {
      {"echo", "5", {{"resolved", Json::object()}}},
      {"echo", "null", {{"resolved", Json::object()}}},
      {"echo", "['a']", {{"resolved", Json::object()}}},
      {"echo", "'not an object'", {{"resolved", Json::object()}}},
      {"secret", "'x'", {{"rejected", "Command secret not allowed by ACL"}, {"type", "string"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command + " " + c.args_js);
    const auto outcome = invoke_from_page(*main_, c.command, c.args_js);
    ASSERT_TRUE(outcome) << outcome.error().text;
    EXPECT_EQ(*outcome, c.outcome);
  }
  // Only the four granted echo calls reached the handler.
  EXPECT_EQ(seen_.values(), (std::vector<std::string>{"echo", "echo", "echo", "echo"}));
}

TEST_F(BridgeTest, UnpairedSurrogatesInAPagesTextArriveAsReplacementCharacters) {
  const auto outcome = invoke_from_page(
      *main_, "echo", "{ text: 'a\\ud83db', key: { '\\udc00': ['\\ud83d\\ude00\\ud83d'] } }");
  ASSERT_TRUE(outcome) << outcome.error().text;
  EXPECT_EQ(*outcome, (Value{{"resolved",
                              {{"text",
                                "a\xEF\xBF\xBD"
                                "b"},
                               {"key", {{"\xEF\xBF\xBD", {"\xF0\x9F\x98\x80\xEF\xBF\xBD"}}}}}}}));
  // The page's own reading of the answer: the characters it gets back.
  const auto echoed = run_script(
      *main_,
      "const value = await window.__NATIVE_BRIDGE__.core.invoke('echo', { t: 'x\\udfff' });"
      " return Array.from(value.t, (c) => c.codePointAt(0));");
  ASSERT_TRUE(echoed) << echoed.error().text;
  EXPECT_EQ(*echoed, (Value{0x78, 0xFFFD}));
}

TEST_F(BridgeTest, MessagesWithManyKeysAreAnsweredWhileTheAppGoesOn) {
  // Messages are read on the main thread. Together these held it for many seconds when an
  // object's members were read in time that grew with their square; the deadline only keeps a
  // failing run from hanging.
  const auto outcome = run_script_within(*main_, R"JS(
    const many = {};
    for (let i = 0; i < 50000; ++i) many["k" + i] = i;
    const invoke = window.__NATIVE_BRIDGE__.core.invoke;
    const members = (value, first, last) => [Object.keys(value).length, value[first], value[last]];
    const [echoed, bytes, refused, small] = await Promise.all([
      invoke("echo", many).then((value) => members(value, "k0", "k49999")),
      // A typed array travels as an object with a member per element.
      invoke("echo", new Uint8Array(65536).fill(7)).then((value) => members(value, 0, 65535)),
      // Past the bridge, without its key.
      window.webkit.messageHandlers.dorvale.postMessage({ command: "echo", args: many })
        .then(JSON.parse),
      invoke("echo", { small: true }),
    ]);
    return { echoed, bytes, refused, small };
  )JS",
                                         World::Bridge, 10s);
  ASSERT_TRUE(outcome) << outcome.error().text;
  // The 50000 keys come back from the first, k0, to the last, k49999. The 65536-byte array comes
  // back as 65536 members, each 7. The post that bypassed the bridge is refused by the permission
  // check, so three echoes reach the handler.
  EXPECT_EQ((*outcome)["echoed"], Value::array({50000, 0, 49999}));
  EXPECT_EQ((*outcome)["bytes"], Value::array({65536, 7, 7}));
  EXPECT_EQ((*outcome)["refused"],
            (Value{{"ok", false}, {"error", "Command echo not allowed by ACL"}}));
  EXPECT_EQ((*outcome)["small"], (Value{{"small", true}}));
  const auto seen = seen_.values();
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "echo"), 3);
}

TEST_F(BridgeTest, CallsTravelAsTheTextThePageWrote) {
  // The bridge posts a call as JSON text: the members keep the page's order, which an object
  // rebuilt member by member by the engine does not.
  const auto keys = run_script(*main_, R"JS(
    const value = await window.__NATIVE_BRIDGE__.core.invoke("echo", { z: 1, a: 2, m: 3, b: 4 });
    return Object.keys(value);
  )JS");
  ASSERT_TRUE(keys) << keys.error().text;
  // The members keep the page's order z, a, m, b rather than a sorted one.
  EXPECT_EQ(*keys, (Value{"z", "a", "m", "b"}));
  // What cannot be written as JSON is refused in the page, and nothing reaches a handler.
  const auto cyclic = run_script(*main_, R"JS(
    const looped = {};
    looped.self = looped;
    return await window.__NATIVE_BRIDGE__.core.invoke("echo", looped).then(
        () => "resolved", (error) => typeof error);
  )JS");
  ASSERT_TRUE(cyclic) << cyclic.error().text;
  // The cyclic value fails JSON encoding inside the page and is rejected with a string, so the
  // first echo is the only call the handler sees.
  EXPECT_EQ(*cyclic, Value("string"));
  EXPECT_EQ(seen_.values(), std::vector<std::string>{"echo"});
}

TEST_F(BridgeTest, ScriptsEvaluatedForResultAnswerTheirAwaitedValueOrTheirError) {
  struct Case {
    std::string body;
    std::optional<Value> value;  // none: the evaluation fails
    std::string error_part;
  };
  // An undefined result comes back as a null Value. A thrown error and a rejected promise both
  // fail the evaluation, and the failure text carries the error's message.
  const std::vector<Case> cases = {
      {"return 1 + 1", Value(2), ""},
      {"return undefined", Value(), ""},
      {"return await new Promise((r) => setTimeout(() => r({ a: [1, 'x'] }), 10))",
       Value{{"a", {1, "x"}}}, ""},
      {"throw new Error('boom')", std::nullopt, "boom"},
      {"return Promise.reject(new Error('refused'))", std::nullopt, "refused"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    const auto result = run_script(*main_, c.body);
    if (c.value) {
      ASSERT_TRUE(result) << result.error().text;
      EXPECT_EQ(*result, *c.value);
    } else {
      ASSERT_FALSE(result);
      EXPECT_NE(result.error().text.find(c.error_part), std::string::npos) << result.error().text;
    }
  }
  // A script evaluated for its effect only never fails on a value it cannot hand back.
  EXPECT_TRUE(main_->eval("document.body"));
  EXPECT_TRUE(main_->eval("Promise.resolve(1)"));
}

TEST_F(BridgeTest, AnswerForAPageThatWentAwayIsDropped) {
  // The page calls, then its window is destroyed while the call is open.
  ASSERT_TRUE(run_script(*main_,
                         "window.__NATIVE_BRIDGE__.core.invoke('keep', {}).catch(() => {});"
                         " return true;"));
  // Waits until the handler has stored the responder, so that the window is destroyed while the
  // call is still open.
  ASSERT_TRUE(pump_until([&] {
    std::lock_guard lock(kept_mutex_);
    return kept_.has_value();
  }));
  ASSERT_TRUE(main_->destroy());
  // The late answer is given on another thread after the page is gone. It is dropped, and the test
  // goes on to show that the application still works.
  std::thread worker([&] {
    std::lock_guard lock(kept_mutex_);
    kept_->resolve("too late");
  });
  worker.join();
  // The application goes on: a new window calls and is answered.
  const auto again = open_window(app_window("again"));
  ASSERT_NE(again, nullptr);
  // "again" has no grant; the refusal still proves the round trip.
  const auto outcome = invoke_from_page(*again, "echo", "{}");
  ASSERT_TRUE(outcome) << outcome.error().text;
  EXPECT_EQ(*outcome, (Value{{"rejected", "Command echo not allowed by ACL"}, {"type", "string"}}));
}

TEST_F(BridgeTest, EventsReachThePagesTheyAreSentTo) {
  const auto second = open_window(app_window("second"));
  ASSERT_NE(second, nullptr);
  const std::string listen =
      "window.received = [];"
      "window.__NATIVE_BRIDGE__.event.on('news', (name, payload) =>"
      "  window.received.push([name, payload]));"
      "return true;";
  ASSERT_TRUE(run_script(*main_, listen));
  ASSERT_TRUE(run_script(*second, listen));

  // From a worker thread, to everyone; then to "second" only.
  on_worker([&] {
    // Sent from a worker thread: "news" goes to every window, "other" has no listener, and the
    // value 2 goes only to "second".
    EXPECT_TRUE(handle().emit("news", Json{{"n", 1}, {"text", "日本語"}}));
    EXPECT_TRUE(handle().emit("other", "ignored by the pages"));
    EXPECT_TRUE(handle().emit_to("second", "news", 2));
  });

  const Value first_news = Value::array({"news", {{"n", 1}, {"text", "日本語"}}});
  // "second" gets both news events in order, while "main" gets only the one sent to everyone.
  EXPECT_TRUE(wait_for_script(*second, "return window.received.length === 2"));
  EXPECT_EQ(run_script(*second, "return window.received").value(),
            Value::array({first_news, Value::array({"news", 2})}));
  EXPECT_EQ(run_script(*main_, "return window.received").value(), Value::array({first_news}));
}

}  // namespace
}  // namespace dorvale::platform::testing
