// What a service page's own listeners can do while the application acts on the page: the
// application's scripts lend them no user activation, so they open no window and write nothing
// to the clipboard, and the scripts still work on a page whose policy forbids inline scripts
// and eval.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "integration/service/service_fixture.hpp"
#include "integration/support/wait.hpp"
#include "platform/gobject_ptr.hpp"

namespace dorvale::test_support {
namespace {

using platform::Json;

/// The imitation site's listener page, served with "script-src 'self'".
constexpr std::string_view LISTENER_PAGE = "/listeners/?csp=script-self";

/// What the page's listeners noted of the last event they heard, once its clipboard write has
/// settled (null until then).
constexpr std::string_view LAST_HEARD = R"js(
  const heard = window.heard || [];
  const last = heard[heard.length - 1];
  return last && last.clipboard !== "pending" ? { count: heard.length, ...last } : null;
)js";

/// The text on the desktop's clipboard (empty when it holds none).
std::string clipboard_text() {
  const platform::GCharPtr text(
      gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD)));
  return text ? std::string(text.get()) : std::string();
}

class ServicePageListenerTest : public ServiceTest {
 protected:
  /// Opens the hidden service window and takes it to the listener page.
  void open_listener_page() {
    ASSERT_EQ(call("open_crowdworks_timesheets", {{"visible", false}}),
              ScriptValue({{"resolved", nullptr}}));
    ASSERT_TRUE(service_page_loaded("/login/"));
    ASSERT_EQ(in_service_window(
                  World::Bridge,
                  "location.href = " + Json(std::string(LISTENER_PAGE)).dump() + "; return true;"),
              true);
    ASSERT_TRUE(service_page_loaded("/listeners/"));
  }

  /// Waits for the listeners' note of the `count`-th event.
  platform::Result<ScriptValue> heard(std::size_t count) {
    return eval_until(
        *client_, std::string(SERVICE_WINDOW), World::Page, LAST_HEARD,
        [count](const ScriptValue& last) { return last.is_object() && last.at("count") == count; });
  }
};

TEST_F(ServicePageListenerTest, TheApplicationsScriptsLendAPageNoUserActivation) {
  ASSERT_NO_FATAL_FAILURE(open_listener_page());
  // The page's own inline scripts and eval are refused ...
  EXPECT_EQ(in_service_window(World::Page,
                              "try { eval('1'); return 'eval runs'; }\n"
                              "catch (error) { return error.name; }"),
            "EvalError");

  struct Action {
    const char* command;
    Json args;
    const char* event;
    const char* target;
  };
  const std::vector<Action> actions = {
      {"select_timesheet_option",
       {{"selectIndex", 0}, {"optionValue", "102"}},
       "change",
       "contract"},
      {"click_crowdworks_login", Json::object(), "click", "account-login"},
      {"select_timesheet_option",
       {{"selectIndex", 1}, {"optionValue", "202405"}},
       "change",
       "year-month"},
  };
  for (std::size_t i = 0; i < actions.size(); ++i) {
    const auto& action = actions[i];
    SCOPED_TRACE(action.command + (" on " + std::string(action.target)));
    ASSERT_EQ(call(action.command, action.args), ScriptValue({{"resolved", nullptr}}));
    const auto last = heard(i + 1);
    ASSERT_TRUE(last) << last.error().text;
    EXPECT_EQ(last->at("type"), action.event);
    EXPECT_EQ(last->at("target"), action.target);
    EXPECT_EQ(last->at("active"), false);
    EXPECT_EQ(last->at("opened"), 0);
    EXPECT_EQ(last->at("clipboard"), "refused: NotAllowedError");
    EXPECT_NE(clipboard_text(), last->at("clipboardText").get<std::string>());
  }

  // ... while the application's scripts work on the page as they do anywhere.
  EXPECT_EQ(call("capture_timesheet_html").at("resolved").at("selectedValues"),
            ScriptValue({"102", "202405"}));
  EXPECT_EQ(call("scroll_crowdworks_page", Json{{"target", {{"kind", "top"}}}}),
            ScriptValue({{"resolved", true}}));
}

TEST_F(ServicePageListenerTest, ScriptsReachAPageThatComesBackFromHistory) {
  ASSERT_NO_FATAL_FAILURE(open_listener_page());
  ASSERT_EQ(call("select_timesheet_option", {{"selectIndex", 0}, {"optionValue", "102"}}),
            ScriptValue({{"resolved", nullptr}}));
  ASSERT_TRUE(heard(1));

  ASSERT_EQ(in_service_window(World::Bridge, "location.href = '/login/'; return true;"), true);
  ASSERT_TRUE(service_page_loaded("/login/"));
  ASSERT_EQ(in_service_window(World::Bridge, "history.back(); return true;"), true);
  ASSERT_TRUE(service_page_loaded("/listeners/"));
  // The page itself came back, with the state it had.
  ASSERT_EQ(in_service_window(World::Page, "return window.restored;"), true);

  ASSERT_EQ(call("select_timesheet_option", {{"selectIndex", 1}, {"optionValue", "202405"}}),
            ScriptValue({{"resolved", nullptr}}));
  const auto last = heard(2);
  ASSERT_TRUE(last) << last.error().text;
  EXPECT_EQ(last->at("target"), "year-month");
  EXPECT_EQ(last->at("active"), false);
}

TEST_F(ServicePageListenerTest, PopupsOfThePageDoNotTakeTheScripts) {
  ASSERT_NO_FATAL_FAILURE(open_listener_page());
  // Pop-ups share the window's content: blank ones, one on the page's own address without an
  // opener, and a page of the site; four in all, as many as a page may have open.
  ASSERT_EQ(in_service_window(World::Page,
                              "for (let i = 0; i < 2; i++) window.open('about:blank', '');\n"
                              "window.open(location.href, '', 'noopener');\n"
                              "window.popup = window.open('/popup/', '');\n"
                              "return true;"),
            true);
  ASSERT_TRUE(wait_until([&] {
    return in_service_window(World::Page, "return window.popup.document.readyState;") == "complete";
  }));
  for (std::size_t i = 1; i <= 2; ++i) {
    ASSERT_EQ(call("select_timesheet_option", {{"selectIndex", 0}, {"optionValue", "102"}}),
              ScriptValue({{"resolved", nullptr}}));
    const auto last = heard(i);
    ASSERT_TRUE(last) << last.error().text;
  }
}

}  // namespace
}  // namespace dorvale::test_support
