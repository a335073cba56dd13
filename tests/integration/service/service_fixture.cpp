/*
 * Provides the ServiceTest fixture, which starts the fixture server for the service site, launches
 * the host pointed at it, and drives the host through a control client. Commands are sent as
 * scripts in the main window's page world that call the bridge's invoke and fold the outcome into
 * a {resolved} or {rejected} object, so tests compare plain values. Helpers that look into the
 * service window retry through wait_until, each try bounded by ONE_TRY. start_host must run after
 * site_ is set, since the host is given the site's base URL.
 */
#include "integration/service/service_fixture.hpp"

#include "integration/support/login_states.hpp"
#include "integration/support/wait.hpp"

namespace dorvale::test_support {
namespace {

using platform::Json;

/// How long one look into the service window may take.
constexpr auto ONE_TRY = std::chrono::seconds(3);

/// One capture, read the way the front end reads it (the whole HTML is not sent back).
constexpr std::string_view CAPTURE_SUMMARY = R"js(
  const capture = await window.__NATIVE_BRIDGE__.core.invoke("capture_timesheet_html", {});
  const doc = new DOMParser().parseFromString(capture.html, "text/html");
  const heading = doc.querySelector("h1");
  return {
    keys: Object.keys(capture).sort(),
    loginLink: capture.html.includes("アカウントでログイン"),
    heading: heading ? heading.textContent.trim() : null,
    selectedValues: capture.selectedValues,
    dailyRows: doc.querySelectorAll("#daily-table tbody tr").length,
  };
)js";

}  // namespace

std::string invoke_script(std::string_view command, const Json& args) {
  return "try {\n"
         "  const value = await window.__NATIVE_BRIDGE__.core.invoke(" +
         Json(std::string(command)).dump() + ", " + args.dump() +
         ");\n"
         "  return { resolved: value ?? null };\n"
         "} catch (error) {\n"
         "  return { rejected: typeof error === \"string\" ? error : String(error) };\n"
         "}\n";
}

// The site must exist before start_host, which reads site_->base_url().
void ServiceTest::SetUp() {
  auto site = FixtureServer::start_fixtures("service-site");
  ASSERT_TRUE(site) << site.error().text;
  site_.emplace(std::move(site).value());
  ASSERT_NO_FATAL_FAILURE(start_host());
}

void ServiceTest::start_host() {
  auto started = HostProcess::start({.arguments = {"--service-base-url", site_->base_url()},
                                     .environment = {},
                                     .config_files = config_files()});
  ASSERT_TRUE(started) << started.error().text;
  host_.emplace(std::move(started).value());
  auto connected = ControlClient::connect(*host_);
  ASSERT_TRUE(connected) << connected.error().text;
  client_.emplace(std::move(connected).value());

  // Waits until the main page exposes invoke as a function, because commands sent before then
  // could not reach the bridge. The host's stderr is added to the failure message.
  const auto bridge = eval_until_equals(
      *client_, "main", World::Page,
      "return typeof window.__NATIVE_BRIDGE__?.core?.invoke === \"function\";", true);
  ASSERT_TRUE(bridge) << bridge.error().text << "\n" << host_->stderr_text();
}

ScriptValue ServiceTest::call(std::string_view command, const Json& args) {
  const auto answer = client_->eval("main", World::Page, invoke_script(command, args));
  // A failed evaluation becomes a value under "evaluation failed" rather than an abort, so the
  // caller's equality check fails and shows why.
  if (!answer) return ScriptValue{{"evaluation failed", answer.error().text}};
  return answer.value();
}

platform::Result<ScriptValue> ServiceTest::capture_until(
    const std::function<bool(const ScriptValue&)>& accept) {
  return eval_until(*client_, "main", World::Page, CAPTURE_SUMMARY, accept);
}

// Each wait for a loaded page comes before the next command, so that no click or capture lands on
// a page that is being left. Two selected values mean both selects on the timesheet have rendered.
void ServiceTest::log_in(bool visible) {
  ASSERT_EQ(call("open_crowdworks_timesheets", {{"visible", visible}}),
            ScriptValue({{"resolved", nullptr}}));
  ASSERT_TRUE(service_page_loaded("/login/"));
  ASSERT_EQ(call("click_crowdworks_login"), ScriptValue({{"resolved", nullptr}}));
  ASSERT_TRUE(service_page_loaded("/timesheets"));
  const auto timesheet =
      capture_until([](const ScriptValue& page) { return page.at("selectedValues").size() == 2; });
  ASSERT_TRUE(timesheet) << timesheet.error().text;
}

ScriptValue ServiceTest::service_window_entry() {
  const auto windows = client_->windows();
  // Gives null when no window carries the label, and an object holding "windows failed" when the
  // list itself cannot be read.
  if (!windows) return ScriptValue{{"windows failed", windows.error().text}};
  for (const auto& window : windows.value()) {
    if (window.at("label") == SERVICE_WINDOW) return window;
  }
  return nullptr;
}

::testing::AssertionResult ServiceTest::service_window_shows(const std::string& script,
                                                             const ScriptValue& expected) {
  // A script sent while the page is being left may never answer, so each try has a short
  // deadline of its own; a late answer is skipped by the client.
  std::string last = "nothing";
  const bool shown = wait_until([&] {
    const auto value = client_->eval(SERVICE_WINDOW, World::Bridge, script, ONE_TRY);
    if (value && value.value() == expected) return true;
    last = value ? "the value " + value.value().dump() : "the error " + value.error().text;
    return false;
  });
  if (shown) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "the service window did not show " << expected.dump() << "; last seen: " << last;
}

::testing::AssertionResult ServiceTest::service_page_loaded(const std::string& path) {
  // A capture started while the page is being left never gets an answer and waits for its
  // whole time-out; waiting for the page first keeps the tests quick.
  return service_window_shows("return location.pathname + \" \" + document.readyState;",
                              path + " complete");
}

::testing::AssertionResult ServiceTest::service_window_reaches(const std::string& url) {
  ScriptValue last;
  // The URL is read from the host's window list, not from the page's location, so this checks what
  // the native side records.
  if (wait_until([&] {
        last = service_window_entry();
        return last.is_object() && last.contains("url") && last.at("url") == url;
      })) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "the service window stays at " << last.dump();
}

ScriptValue ServiceTest::in_service_window(World world, const std::string& script) {
  // A failed evaluation records a non-fatal failure and yields null, so the test goes on and its
  // next comparison sees null.
  const auto value = client_->eval(SERVICE_WINDOW, world, script);
  EXPECT_TRUE(value) << value.error().text;
  return value ? value.value() : ScriptValue(nullptr);
}

void ServiceTest::listen_to_login_state() {
  // Installs the recording script in the main page; it must run before login_states_become can see
  // any states.
  const auto listening = client_->eval("main", World::Page, RECORD_LOGIN_STATES_SCRIPT);
  ASSERT_TRUE(listening) << listening.error().text;
}

::testing::AssertionResult ServiceTest::login_states_become(const ScriptValue& expected) {
  // Reads the recorded states again and again until they equal expected exactly, and otherwise
  // fails with the last error.
  const auto states =
      eval_until_equals(*client_, "main", World::Page, RECORDED_LOGIN_STATES_SCRIPT, expected);
  if (states) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << states.error().text;
}

}  // namespace dorvale::test_support
