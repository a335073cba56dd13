// What a service page's own listeners can do while the application acts on the page: the
// application's scripts lend them no user activation, so they open no window and write nothing
// to the clipboard, and the scripts still work on a page whose policy forbids inline scripts
// and eval. Nothing the page does moves the scripts' channel, and a script given for a page
// runs on no other.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <signal.h>

#include <algorithm>
#include <string>
#include <vector>

#include "integration/service/service_fixture.hpp"
#include "integration/support/wait.hpp"
#include "integration/support/web_processes.hpp"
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

  /// Takes the service window to a fresh listener page, told apart from the ones before by
  /// `visit` in its query.
  void visit_listener_page(const std::string& visit) {
    const std::string query = "?csp=script-self&visit=" + visit;
    ASSERT_EQ(
        in_service_window(World::Bridge, "location.href = " + Json("/listeners/" + query).dump() +
                                             "; return true;"),
        true);
    ASSERT_TRUE(service_window_shows("return location.search + \" \" + document.readyState;",
                                     query + " complete"));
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

TEST_F(ServicePageListenerTest, NoEventOfThePageMovesTheScriptChannel) {
  ASSERT_NO_FATAL_FAILURE(open_listener_page());
  struct Case {
    const char* name;
    /// What the page does in its own world.
    const char* page_script;
    /// Whether the page then leaves and comes back from the back-forward cache.
    bool comes_back;
  };
  const std::vector<Case> cases = {
      {"a made-up return from the cache",
       "dispatchEvent(new PageTransitionEvent('pageshow', { persisted: true }));\n"
       "return true;",
       false},
      {"a made-up plain pageshow",
       "dispatchEvent(new PageTransitionEvent('pageshow', { persisted: false }));\n"
       "return true;",
       false},
      {"the engine's event stopped by a capturing listener of the page",
       "addEventListener('pageshow', (event) => {\n"
       "  window.stoppedReturn = event.persisted;\n"
       "  event.stopImmediatePropagation();\n"
       "}, true);\n"
       "return true;",
       true},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(visit_listener_page(std::to_string(i)));
    ASSERT_EQ(in_service_window(World::Page, c.page_script), true);
    if (c.comes_back) {
      ASSERT_EQ(in_service_window(World::Bridge, "location.href = '/login/'; return true;"), true);
      ASSERT_TRUE(service_page_loaded("/login/"));
      ASSERT_EQ(in_service_window(World::Bridge, "history.back(); return true;"), true);
      ASSERT_TRUE(service_page_loaded("/listeners/"));
      ASSERT_EQ(in_service_window(World::Page, "return window.stoppedReturn;"), true);
    }

    // The capture answers, without waiting out its time limit ...
    const ScriptValue capture = call("capture_timesheet_html");
    ASSERT_TRUE(capture.contains("resolved")) << capture.dump();
    EXPECT_EQ(capture.at("resolved").at("selectedValues"), ScriptValue({"101", "202404"}));
    // ... and a select changes the page, once: the capture after it runs after it.
    ASSERT_EQ(call("select_timesheet_option", {{"selectIndex", 0}, {"optionValue", "102"}}),
              ScriptValue({{"resolved", nullptr}}));
    const auto last = heard(1);
    ASSERT_TRUE(last) << last.error().text;
    EXPECT_EQ(last->at("target"), "contract");
    ASSERT_TRUE(call("capture_timesheet_html").contains("resolved"));
    EXPECT_EQ(in_service_window(World::Page, "return window.heard.length;"), 1);
  }
}

/// The service page dies with its web process. Every web process of the host that the main
/// window did not have before is ended.
class ServicePageDeathTest : public ServiceTest {
 protected:
  void kill_service_page(const std::vector<pid_t>& main_processes) {
    std::size_t killed = 0;
    for (const pid_t process : web_processes_of(host_->pid())) {
      if (std::find(main_processes.begin(), main_processes.end(), process) !=
          main_processes.end()) {
        continue;
      }
      if (::kill(process, SIGKILL) == 0) ++killed;
    }
    ASSERT_GT(killed, 0u) << "the service window's web process was not found";
    // Once the native side knows the page is gone, a script sent there fails at once.
    ASSERT_TRUE(wait_until([&] {
      return !client_->eval(std::string(SERVICE_WINDOW), World::Bridge, "return true;",
                            std::chrono::seconds(3));
    }));
  }
};

TEST_F(ServicePageDeathTest, AScriptGivenWhileThePageIsGoneRunsOnNoLaterPage) {
  struct Case {
    const char* name;
    /// Whether the window is closed and a new one opened, rather than reopened in place.
    bool new_window;
  };
  const std::vector<pid_t> main_processes = web_processes_of(host_->pid());
  ASSERT_FALSE(main_processes.empty());
  ASSERT_NO_FATAL_FAILURE(log_in(/*visible=*/false));
  const auto fresh =
      capture_until([](const ScriptValue& page) { return page.at("selectedValues").size() == 2; });
  ASSERT_TRUE(fresh) << fresh.error().text;
  ASSERT_EQ(fresh->at("selectedValues"), ScriptValue({"101", "202404"}));

  for (const auto& c : {Case{"the window reopened in place", false}, Case{"a new window", true}}) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(kill_service_page(main_processes));
    // A select for the dead page reaches no page, and says nothing of it, as ever.
    ASSERT_EQ(call("select_timesheet_option", {{"selectIndex", 0}, {"optionValue", "102"}}),
              ScriptValue({{"resolved", nullptr}}));
    if (c.new_window) {
      ASSERT_EQ(call("close_crowdworks_browser"), ScriptValue({{"resolved", nullptr}}));
    }
    ASSERT_EQ(call("open_crowdworks_timesheets", {{"visible", false}}),
              ScriptValue({{"resolved", nullptr}}));
    // Scripts run in the order given, so once the capture has answered the select would have
    // run before it.
    const auto reopened = capture_until(
        [](const ScriptValue& page) { return page.at("selectedValues").size() == 2; });
    ASSERT_TRUE(reopened) << reopened.error().text;
    EXPECT_EQ(reopened->at("selectedValues"), ScriptValue({"101", "202404"}));
  }
}

}  // namespace
}  // namespace dorvale::test_support
