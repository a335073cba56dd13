// The service window with real pages: the login state and its event, which pages may answer,
// and what the page's own scripts can reach.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "integration/service/service_fixture.hpp"
#include "integration/support/login_states.hpp"
#include "integration/support/silent_server.hpp"
#include "integration/support/wait.hpp"
#include "platform/webkit/bridge_protocol.hpp"

namespace dorvale::test_support {
namespace {

using platform::Json;

const Json REPORT_ARGS = {{"html", "<html></html>"}, {"selectedValues", Json::array()}};

class ServiceSessionTest : public ServiceTest {};

TEST_F(ServiceSessionTest, LoginStateFollowsTheWindowFromLoginToTimesheets) {
  ASSERT_NO_FATAL_FAILURE(listen_to_login_state());
  EXPECT_EQ(call("get_login_state"), ScriptValue({{"resolved", "unknown"}}));

  ASSERT_EQ(call("open_crowdworks_login"), ScriptValue({{"resolved", nullptr}}));
  ASSERT_TRUE(login_states_become({"logged_out"}));
  EXPECT_EQ(call("get_login_state"), ScriptValue({{"resolved", "logged_out"}}));
  const auto window = service_window_entry();
  ASSERT_TRUE(window.is_object()) << window.dump();
  EXPECT_EQ(window.at("visible"), true);
  EXPECT_TRUE(service_window_reaches(site_->url("/login/")));

  // The login link logs in and leads to the timesheet page.
  ASSERT_TRUE(service_page_loaded("/login/"));
  const auto login_page =
      capture_until([](const ScriptValue& page) { return page.at("loginLink"); });
  ASSERT_TRUE(login_page) << login_page.error().text;
  ASSERT_EQ(call("click_crowdworks_login"), ScriptValue({{"resolved", nullptr}}));
  ASSERT_TRUE(login_states_become({"logged_out", "logged_in"}));
  EXPECT_EQ(call("get_login_state"), ScriptValue({{"resolved", "logged_in"}}));
  EXPECT_TRUE(service_window_reaches(site_->url("/timesheets")));

  // Opening the timesheet page again announces the unchanged state once more.
  ASSERT_EQ(call("open_crowdworks_timesheets", {{"visible", true}}),
            ScriptValue({{"resolved", nullptr}}));
  ASSERT_TRUE(login_states_become({"logged_out", "logged_in", "logged_in"}));
}

// The site sends a visitor without the session to its login page from a script in the
// timesheet page's head. However early a capture looks at that page, and however far WebKit
// parsed it before the login page took over, it must not read as a timesheet: a fetch would
// then pick a contract instead of logging in, and meet the login page while waiting for the
// selection. So the page as sent, read without its scripts, holds no selects.
TEST_F(ServiceSessionTest, TheTimesheetPageHoldsNoTimesheetForAVisitorWithoutTheSession) {
  ASSERT_EQ(call("open_crowdworks_login"), ScriptValue({{"resolved", nullptr}}));
  ASSERT_TRUE(service_page_loaded("/login/"));
  const std::string read_as_sent = R"js(
    const response = await fetch("/timesheets", { credentials: "omit", cache: "no-store" });
    const doc = new DOMParser().parseFromString(await response.text(), "text/html");
    for (const hidden of doc.querySelectorAll("noscript, template")) hidden.remove();
    return { title: doc.title, selects: doc.querySelectorAll("select").length };
  )js";
  EXPECT_EQ(in_service_window(World::Bridge, read_as_sent),
            ScriptValue({{"title", "勤怠 | CrowdWorks (imitation)"}, {"selects", 0}}));
}

TEST_F(ServiceSessionTest, TheWindowIsShownHiddenAndClosedOnRequest) {
  ASSERT_NO_FATAL_FAILURE(log_in(false));
  EXPECT_EQ(service_window_entry().at("visible"), false);

  ASSERT_EQ(call("show_crowdworks_browser"), ScriptValue({{"resolved", nullptr}}));
  EXPECT_EQ(service_window_entry().at("visible"), true);
  ASSERT_EQ(call("open_crowdworks_timesheets", {{"visible", false}}),
            ScriptValue({{"resolved", nullptr}}));
  EXPECT_EQ(service_window_entry().at("visible"), false);

  ASSERT_EQ(call("close_crowdworks_browser"), ScriptValue({{"resolved", nullptr}}));
  ASSERT_TRUE(wait_until([&] { return service_window_entry().is_null(); }));
  EXPECT_EQ(call("capture_timesheet_html"),
            ScriptValue({{"rejected", "CrowdWorks browser window is not open"}}));
  // The state outlives the window.
  EXPECT_EQ(call("get_login_state"), ScriptValue({{"resolved", "logged_in"}}));
}

TEST_F(ServiceSessionTest, ThePagesOwnScriptsCannotReachTheNativeSide) {
  ASSERT_NO_FATAL_FAILURE(log_in(false));

  const std::string probe =
      "const handlers = window.webkit && window.webkit.messageHandlers;\n"
      "return { bridge: typeof window.__NATIVE_BRIDGE__, channel: !!(handlers && handlers[" +
      Json(std::string(platform::webkit::kBridgeChannel)).dump() + "]) };";
  const auto reach = in_service_window(World::Page, probe);
  EXPECT_EQ(reach, ScriptValue({{"bridge", "undefined"}, {"channel", false}}));

  // The native side's own scripts, in the bridge's world, may answer.
  EXPECT_EQ(in_service_window(World::Bridge, invoke_script("report_timesheet_html", REPORT_ARGS)),
            ScriptValue({{"resolved", nullptr}}));
}

TEST_F(ServiceSessionTest, APageOfAnotherHostIsRefusedAndTellsNoState) {
  ASSERT_NO_FATAL_FAILURE(log_in(false));
  ASSERT_NO_FATAL_FAILURE(listen_to_login_state());

  const std::string other_host = "localhost:" + std::to_string(site_->port());
  const std::string leave =
      "setTimeout(() => { location.href = " + Json("http://" + other_host + "/login/").dump() +
      "; }, 0);\nreturn true;";
  ASSERT_EQ(in_service_window(World::Bridge, leave), true);
  ASSERT_TRUE(service_window_shows("return location.host;", other_host));

  for (const auto& [command, args] :
       {std::pair{std::string("report_timesheet_html"), REPORT_ARGS},
        std::pair{std::string("report_scroll_complete"), Json{{"found", true}}}}) {
    EXPECT_EQ(in_service_window(World::Bridge, invoke_script(command, args)),
              ScriptValue({{"rejected", "Command " + command + " not allowed by ACL"}}));
  }
  // The login page of the other host is no page of the service.
  EXPECT_EQ(call("get_login_state"), ScriptValue({{"resolved", "logged_in"}}));
  EXPECT_EQ(client_->eval("main", World::Page, RECORDED_LOGIN_STATES_SCRIPT).value(),
            ScriptValue::array());
}

/// A script that sends the service page to `url` once the script has answered.
std::string go_to(const std::string& url) {
  return "setTimeout(() => { location.href = " + Json(url).dump() + "; }, 0);\nreturn true;";
}

// The state follows the pages the window ends up showing: a load that brings no page of its
// own leaves the window on the page it showed, and the state with it.
TEST_F(ServiceSessionTest, ALoadThatShowsNoPageOfItsOwnTellsNoState) {
  ASSERT_NO_FATAL_FAILURE(log_in(false));
  ASSERT_NO_FATAL_FAILURE(listen_to_login_state());
  const auto port = unused_port();
  ASSERT_NE(port, 0);
  const std::string unreachable = "http://127.0.0.1:" + std::to_string(port) + "/login/";

  struct Case {
    const char* name;
    std::string url;
    /// Holds once the load has come to its end.
    std::function<bool()> ended;
  };
  const auto answered = [this](std::string_view target) {
    return [this, target] { return wait_until([&] { return site_->answers(target) > 0; }); };
  };
  const std::vector<Case> cases = {
      {"an answer without content", site_->url("/login/?status=204"),
       answered("/login/?status=204")},
      {"an attachment, which the window refuses", site_->url("/login/?disposition=attachment"),
       answered("/login/?disposition=attachment")},
      // The service's host on another port counts like the service itself; the window shows
      // WebKit's error page (an empty document of its own) under the URL it could not load.
      {"a port of the service's host where nothing answers", unreachable,
       [&] {
         return service_window_shows("return location.href;", "about:blank") &&
                service_window_reaches(unreachable);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(in_service_window(World::Bridge, go_to(c.url)), true);
    ASSERT_TRUE(c.ended());
    EXPECT_EQ(call("get_login_state"), ScriptValue({{"resolved", "logged_in"}}));
  }

  // Nothing was announced meanwhile, and the pages that do show still tell their state.
  ASSERT_EQ(call("open_crowdworks_timesheets", {{"visible", false}}),
            ScriptValue({{"resolved", nullptr}}));
  ASSERT_TRUE(service_page_loaded("/timesheets"));
  ASSERT_EQ(in_service_window(World::Bridge, go_to(site_->url("/login/"))), true);
  EXPECT_TRUE(login_states_become({"logged_in", "logged_out"}));
  EXPECT_EQ(call("get_login_state"), ScriptValue({{"resolved", "logged_out"}}));
}

TEST_F(ServiceSessionTest, ARedirectTellsTheStateOfThePageItLeadsTo) {
  ASSERT_NO_FATAL_FAILURE(log_in(false));
  ASSERT_NO_FATAL_FAILURE(listen_to_login_state());

  struct Step {
    const char* target;
    const char* lands_on;
    const char* state;
  };
  const Step steps[] = {
      {"/timesheets?redirect=/login/", "/login/", "logged_out"},
      {"/login/?redirect=/timesheets", "/timesheets", "logged_in"},
      {"/jobs?redirect=/login/help", "/login/help", "logged_out"},
  };
  ScriptValue states = ScriptValue::array();
  for (const auto& step : steps) {
    SCOPED_TRACE(step.target);
    ASSERT_EQ(in_service_window(World::Bridge, go_to(site_->url(step.target))), true);
    ASSERT_TRUE(service_window_reaches(site_->url(step.lands_on)));
    states.push_back(step.state);
    EXPECT_TRUE(login_states_become(states));
    EXPECT_EQ(call("get_login_state"), ScriptValue({{"resolved", step.state}}));
  }
}

}  // namespace
}  // namespace dorvale::test_support
