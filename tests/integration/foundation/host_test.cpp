// The application under the test host, with real windows: start-up, the page bridge, the
// permission check, and how the process ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "integration/support/control_client.hpp"
#include "integration/support/host_process.hpp"
#include "integration/support/silent_server.hpp"
#include "integration/support/wait.hpp"

namespace dorvale::test_support {
namespace {

using platform::Json;

/// What the page shows once the front end has rendered into its root.
constexpr const char* PAGE_STATE_SCRIPT = R"js(
  const root = document.getElementById("root");
  return {
    title: document.title,
    root: root !== null,
    rendered: root !== null && root.childElementCount > 0,
    bridge: typeof window.__NATIVE_BRIDGE__?.core?.invoke === "function",
  };
)js";

const ScriptValue RENDERED_PAGE = {
    {"title", "Dorvale"}, {"root", true}, {"rendered", true}, {"bridge", true}};

/// Calls a command from the page and reports how its promise settled.
std::string invoke_script(const std::string& command, const Json& args) {
  return "try {\n  const value = await window.__NATIVE_BRIDGE__.core.invoke(" +
         Json(command).dump() + ", " + args.dump() + R"js();
  return { resolved: value ?? null };
} catch (error) {
  return { rejected: typeof error === "string" ? error : { notText: String(error) } };
})js";
}

class HostTest : public ::testing::Test {
 protected:
  /// Starts the host and connects to its control channel.
  void launch(HostOptions options = {}) {
    auto started = HostProcess::start(std::move(options));
    ASSERT_TRUE(started) << started.error().text;
    host_.emplace(std::move(started).value());
    auto connected = ControlClient::connect(*host_);
    ASSERT_TRUE(connected) << connected.error().text;
    client_.emplace(std::move(connected).value());
  }

  /// Waits until the main window shows the rendered front end.
  void wait_for_main_page() {
    const auto page =
        eval_until_equals(*client_, "main", World::Page, PAGE_STATE_SCRIPT, RENDERED_PAGE);
    ASSERT_TRUE(page) << page.error().text << "\nhost error stream:\n" << host_->stderr_text();
  }

  /// Starts the host and waits for its main page.
  void start_with_main_page(HostOptions options = {}) {
    ASSERT_NO_FATAL_FAILURE(launch(std::move(options)));
    wait_for_main_page();
  }

  std::optional<HostProcess> host_;
  std::optional<ControlClient> client_;
};

TEST_F(HostTest, MainWindowShowsTheEmbeddedPage) {
  ASSERT_NO_FATAL_FAILURE(start_with_main_page());

  const auto windows = client_->windows();
  ASSERT_TRUE(windows) << windows.error().text;
  ASSERT_EQ(windows->size(), 1u) << windows->dump();
  const ScriptValue& main = windows->at(0);
  EXPECT_EQ(main.at("label"), "main");
  EXPECT_EQ(main.at("visible"), true);
  // The native side's idea of the page's URL (what the permission check uses) is the page's own.
  const auto href = client_->eval("main", World::Page, "return location.href;");
  ASSERT_TRUE(href) << href.error().text;
  EXPECT_EQ(main.at("url"), href.value());
}

TEST_F(HostTest, ControlChannelAnswersScriptValuesAndFailures) {
  ASSERT_NO_FATAL_FAILURE(start_with_main_page());

  struct Case {
    const char* window;
    World world;
    const char* script;
    std::optional<ScriptValue> value;  // the answer, or
    const char* error_containing;      // a failure whose text contains this
  };
  const Case cases[] = {
      {"main", World::Page, "return { text: document.title, list: [1, null, true] };",
       ScriptValue{{"text", "Dorvale"}, {"list", {1, nullptr, true}}}, nullptr},
      {"main", World::Page, "await new Promise((resolve) => setTimeout(resolve, 10)); return 7;",
       ScriptValue(7), nullptr},
      {"main", World::Page, "const unused = 1;", ScriptValue(nullptr), nullptr},
      {"main", World::Bridge, "return document.getElementById(\"root\") !== null;",
       ScriptValue(true), nullptr},
      {"main", World::Page, "throw new Error(\"thrown on purpose\");", std::nullopt,
       "thrown on purpose"},
      {"main", World::Page, "await Promise.reject(new Error(\"rejected on purpose\"));",
       std::nullopt, "rejected on purpose"},
      {"no-such-window", World::Page, "return 1;", std::nullopt, "no window no-such-window"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const auto answer = client_->eval(c.window, c.world, c.script);
    if (c.value) {
      ASSERT_TRUE(answer) << answer.error().text;
      EXPECT_EQ(answer.value(), *c.value);
    } else {
      ASSERT_FALSE(answer) << answer.value().dump();
      EXPECT_NE(answer.error().text.find(c.error_containing), std::string::npos)
          << answer.error().text;
    }
  }
}

TEST_F(HostTest, CommandFromThePageResolvesWithTheDispatchersAnswer) {
  ASSERT_NO_FATAL_FAILURE(start_with_main_page());

  const auto answer =
      client_->eval("main", World::Page, invoke_script("get_login_state", Json::object()));
  ASSERT_TRUE(answer) << answer.error().text;
  EXPECT_EQ(answer.value(), ScriptValue({{"resolved", "unknown"}}));
}

TEST_F(HostTest, AnswersReachThePageWithTheirKeysInFieldOrder) {
  ASSERT_NO_FATAL_FAILURE(start_with_main_page());
  const auto keys = client_->eval(
      "main", World::Page,
      "return Object.keys(await window.__NATIVE_BRIDGE__.core.invoke('load_settings', {}));");
  ASSERT_TRUE(keys) << keys.error().text;
  EXPECT_EQ(keys.value(),
            ScriptValue({"projectKeywords", "selectedProjectKeyword", "commonTemplate",
                         "outputFolder", "filenameFormat", "detailsDraft", "showFetchWindow",
                         "saveScreenshots", "screenshotFolder", "screenshotFilenameFormat"}));
}

TEST_F(HostTest, CommandsTheMainWindowMayNotCallRejectWithTheAclText) {
  ASSERT_NO_FATAL_FAILURE(start_with_main_page());

  struct Case {
    const char* command;
    Json args;
  };
  const Case cases[] = {
      // Granted to the service window only, and called here with well-formed arguments.
      {"report_timesheet_html", {{"html", "<html></html>"}, {"selectedValues", Json::array()}}},
      {"report_scroll_complete", {{"found", true}}},
      // No such command.
      {"no_such_command", Json::object()},
      // Near misses of a granted name.
      {"Get_Login_State", Json::object()},
      {"get_login_state ", Json::object()},
  };
  for (const auto& [command, args] : cases) {
    SCOPED_TRACE(command);
    const auto answer = client_->eval("main", World::Page, invoke_script(command, args));
    ASSERT_TRUE(answer) << answer.error().text;
    EXPECT_EQ(
        answer.value(),
        ScriptValue({{"rejected", std::string("Command ") + command + " not allowed by ACL"}}));
  }
}

TEST_F(HostTest, DestroyingTheMainWindowEndsTheProcessWithZero) {
  ASSERT_NO_FATAL_FAILURE(start_with_main_page());

  // The window goes while the call is in flight: the evaluation's own answer may never come.
  (void)client_->eval("main", World::Page,
                      "void window.__NATIVE_BRIDGE__.core.invoke(\"plugin:window|destroy\", {});"
                      " return true;");
  const auto status = host_->wait_for_exit(WINDOW_DEADLINE);
  ASSERT_TRUE(status.has_value()) << "the host still runs; its error stream:\n"
                                  << host_->stderr_text();
  EXPECT_EQ(status->code, std::optional(0)) << status->describe() << "\n" << host_->stderr_text();
}

/// The deadline for the process to end once "main" is gone, whatever its tasks still wait for.
constexpr std::chrono::milliseconds EXIT_DEADLINE = std::chrono::seconds(2);

class HostExitTest : public HostTest {
 protected:
  void SetUp() override {
    auto started = SilentServer::start();
    ASSERT_TRUE(started) << started.error().text;
    silent_.emplace(std::move(started).value());
  }

  /// Destroys "main" from its page and expects the process to end with 0 within the deadline.
  void expect_exit_when_main_is_destroyed(const char* what) {
    const auto requested = std::chrono::steady_clock::now();
    (void)client_->eval(
        "main", World::Page,
        "void window.__NATIVE_BRIDGE__.core.invoke(\"plugin:window|destroy\", {}); return true;");
    const auto status = host_->wait_for_exit(WINDOW_DEADLINE);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - requested);
    std::printf("exit with %s: %lld ms after the destroy request\n", what,
                static_cast<long long>(took.count()));
    ASSERT_TRUE(status.has_value()) << "the host still runs; its error stream:\n"
                                    << host_->stderr_text();
    EXPECT_EQ(status->code, std::optional(0)) << status->describe() << "\n" << host_->stderr_text();
    EXPECT_LE(took, EXIT_DEADLINE) << what;
  }

  std::optional<SilentServer> silent_;
};

TEST_F(HostExitTest, AnUpdateCheckThatNeverGetsAnAnswerDoesNotHoldTheProcess) {
  // The front end checks for updates when it starts; the endpoint takes the connection and never
  // answers, so the check waits in the TLS handshake.
  ASSERT_NO_FATAL_FAILURE(start_with_main_page(
      {.arguments = {"--updater-endpoint", silent_->url("https", "/latest.json")},
       .environment = {}}));
  ASSERT_TRUE(silent_->accept_within(WINDOW_DEADLINE)) << "the update check never connected";

  expect_exit_when_main_is_destroyed("an update check waiting for its endpoint");
}

TEST_F(HostExitTest, ACaptureWaitingForAPageThatNeverLoadsDoesNotHoldTheProcess) {
  // The service site takes the connection and never answers: the timesheet page never loads,
  // and the capture waits for it.
  ASSERT_NO_FATAL_FAILURE(start_with_main_page(
      {.arguments = {"--service-base-url", silent_->url("http", "")}, .environment = {}}));
  const auto invoked = client_->eval("main", World::Page, R"js(
    const invoke = window.__NATIVE_BRIDGE__.core.invoke;
    await invoke("open_crowdworks_timesheets", { visible: false });
    window.captureOutcome = "waiting";
    invoke("capture_timesheet_html", {}).then(
      () => { window.captureOutcome = "resolved"; },
      (error) => { window.captureOutcome = String(error); });
    return true;
  )js");
  ASSERT_TRUE(invoked) << invoked.error().text;
  ASSERT_TRUE(silent_->accept_within(WINDOW_DEADLINE)) << "the service window never connected";
  const auto waiting =
      client_->eval("main", World::Page, "return window.captureOutcome;", WINDOW_DEADLINE);
  ASSERT_TRUE(waiting) << waiting.error().text;
  ASSERT_EQ(waiting.value(), ScriptValue("waiting"));

  expect_exit_when_main_is_destroyed("a capture waiting for its page");
}

TEST(HostStartUp, ContextFailureEndsWith101AndOneLineOnTheErrorStream) {
  auto started = HostProcess::start({.arguments = {"--fail-context"}, .environment = {}});
  ASSERT_TRUE(started) << started.error().text;
  HostProcess& host = started.value();

  const auto status = host.wait_for_exit(WINDOW_DEADLINE);
  ASSERT_TRUE(status.has_value()) << "the host still runs";
  EXPECT_EQ(status->code, std::optional(101)) << status->describe();
  ASSERT_TRUE(host.wait_for_stderr_end(WINDOW_DEADLINE));
  const std::string text = host.stderr_text();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
  EXPECT_TRUE(text.size() > 1 && text.ends_with('\n')) << text;
  // The application was never built: the control channel, started once it is, never came up.
  EXPECT_FALSE(std::filesystem::exists(host.control_port_file()));
}

}  // namespace
}  // namespace dorvale::test_support
