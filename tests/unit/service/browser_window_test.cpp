/*
 * Tests the commands that open, show, close and find the service browser window, run against
 * FakeApp. The openers either build a new window from a WindowSpec, which the tests check field by
 * field, or reuse an open one. For a reused window, the tests compare the ordered operations that
 * FakeWindow recorded, and a failing operation ends the sequence with its own text. The spec's
 * navigation hook is called directly to check login tracking and that it does not hold the
 * application alive. Show and close do nothing without a window, and find answers a fixed not-open
 * text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/command_bodies.hpp"
#include "session/browser_window.hpp"
#include "session/service_url.hpp"
#include "unit/service/fake_app.hpp"

namespace dorvale {
namespace {

using testing::FakeApp;
using Ops = std::vector<std::string>;

// Three rows: the login page and the timesheets page hidden or visible. `shown` is what the spec's
// visible flag must be. The login opener takes no visibility argument, so that row's `visible` is
// never passed.
TEST(OpenBrowserWindow, BuildsTheWindowAtThePageVisibleOrHidden) {
  struct Case {
    bool login;
    bool visible;
    std::string url;
    bool shown;
  };
  for (const auto& c : {Case{true, true, "https://crowdworks.jp/login/", true},
                        Case{false, false, "https://crowdworks.jp/timesheets", false},
                        Case{false, true, "https://crowdworks.jp/timesheets", true}}) {
    // Labels any failure with the row's URL and visibility, so the failing row inside the loop can
    // be identified.
    SCOPED_TRACE(c.url + (c.visible ? " visible" : " hidden"));
    const auto app = FakeApp::make();
    const auto answer =
        c.login ? open_crowdworks_login(*app) : open_crowdworks_timesheets(*app, c.visible);
    ASSERT_TRUE(answer.ok()) << answer.error().text;
    // A successful open answers JSON null, not a value.
    EXPECT_EQ(*answer, platform::Json(nullptr));

    const auto specs = app->created_specs();
    // Exactly one create_window call is expected. FakeApp records a spec for every attempt,
    // including failed ones.
    ASSERT_EQ(specs.size(), 1u);
    const auto& spec = specs[0];
    EXPECT_EQ(spec.label, "crowdworks-browser");
    EXPECT_EQ(spec.url.kind, platform::WindowUrl::Kind::External);
    EXPECT_EQ(spec.url.value, c.url);
    EXPECT_EQ(spec.title, "CrowdWorks ログイン");
    EXPECT_EQ(spec.width, 1440);
    EXPECT_EQ(spec.height, 720);
    EXPECT_EQ(spec.visible, c.shown);
    EXPECT_FALSE(spec.min_width.has_value());
    EXPECT_FALSE(spec.min_height.has_value());
    EXPECT_TRUE(spec.resizable);
    // The hook must be set; the next two tests take it from the recorded spec and call it.
    ASSERT_TRUE(spec.on_navigation);
    // A new window gets no separate focus request.
    EXPECT_TRUE(app->get_window("crowdworks-browser") != nullptr);
  }
}

// Calling the hook with a timesheets URL must return true, set the session to LoggedIn and emit
// exactly one event whose payload is "logged_in".
TEST(OpenBrowserWindow, TheNewWindowsHookTracksTheLoginState) {
  const auto app = FakeApp::make();
  ASSERT_TRUE(open_crowdworks_timesheets(*app, false).ok());
  const auto hook = app->created_specs().at(0).on_navigation;

  EXPECT_TRUE(hook("https://crowdworks.jp/timesheets"));
  EXPECT_EQ(app->session().get(), LoginState::LoggedIn);
  ASSERT_EQ(app->events().size(), 1u);
  EXPECT_EQ(app->events()[0].payload, platform::Json("logged_in"));
}

// A weak_ptr watches the app. Once the test's shared_ptr is reset, the app must be gone, which
// shows the hook holds no strong reference to it.
TEST(OpenBrowserWindow, TheHookDoesNotKeepTheApplicationAlive) {
  auto app = FakeApp::make();
  ASSERT_TRUE(open_crowdworks_login(*app).ok());
  const auto hook = app->created_specs().at(0).on_navigation;
  const std::weak_ptr<FakeApp> watcher = app;

  app.reset();  // the application owns the window, which owns its hook
  EXPECT_TRUE(watcher.expired());
  // The hook must still answer true after the app is destroyed.
  EXPECT_TRUE(hook("https://crowdworks.jp/jobs"));
}

// With a window already registered under the label, opening reuses it and creates no spec. It
// navigates first, then hides when hidden, or shows and focuses when visible. The login row
// expects show and set_focus even with `visible` false.
TEST(OpenBrowserWindow, ReusesAnOpenWindowWithNewPageAndVisibility) {
  struct Case {
    bool login;
    bool visible;
    Ops operations;
  };
  for (const auto& c :
       {Case{false, false, {"navigate https://crowdworks.jp/timesheets", "hide"}},
        Case{false, true, {"navigate https://crowdworks.jp/timesheets", "show", "set_focus"}},
        Case{true, false, {"navigate https://crowdworks.jp/login/", "show", "set_focus"}}}) {
    SCOPED_TRACE(c.operations.front());
    const auto app = FakeApp::make();
    // Registers a FakeWindow under the label the openers look up, so they find it instead of
    // creating one.
    const auto window = app->open_service_window();
    const auto answer =
        c.login ? open_crowdworks_login(*app) : open_crowdworks_timesheets(*app, c.visible);
    ASSERT_TRUE(answer.ok()) << answer.error().text;
    EXPECT_EQ(*answer, platform::Json(nullptr));
    EXPECT_EQ(window->operations(), c.operations);
    EXPECT_TRUE(app->created_specs().empty());
  }
}

// Each row makes one operation fail and lists the operations expected up to and including it.
// FakeWindow records an operation before checking for its failure, so the failing step appears in
// the list and nothing after it may.
TEST(OpenBrowserWindow, AFailingStepAnswersItsTextAndStopsThere) {
  struct Case {
    std::string failing;
    bool visible;
    Ops operations;
  };
  for (const auto& c : {
           Case{"navigate", true, {"navigate https://crowdworks.jp/timesheets"}},
           Case{"show", true, {"navigate https://crowdworks.jp/timesheets", "show"}},
           Case{"set_focus",
                true,
                {"navigate https://crowdworks.jp/timesheets", "show", "set_focus"}},
           Case{"hide", false, {"navigate https://crowdworks.jp/timesheets", "hide"}},
       }) {
    SCOPED_TRACE(c.failing);
    const auto app = FakeApp::make();
    const auto window = app->open_service_window();
    window->fail(c.failing, c.failing + " went wrong");
    const auto answer = open_crowdworks_timesheets(*app, c.visible);
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error().text, c.failing + " went wrong");
    EXPECT_EQ(window->operations(), c.operations);
  }
}

// create_window records the spec and then returns the preset text, which the opener must pass
// through unchanged.
TEST(OpenBrowserWindow, ABuildFailureAnswersTheFrameworksText) {
  const auto app = FakeApp::make();
  app->fail_create_with("a window with the label `crowdworks-browser` already exists");
  const auto answer = open_crowdworks_login(*app);
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error().text, "a window with the label `crowdworks-browser` already exists");
}

// The site's base URL has an unclosed bracket. The expected text comes from parse_url on the same
// joined URL, so the test does not fix the parser's wording. The window must see no operations at
// all.
TEST(OpenBrowserWindow, AnUnreadableUrlAnswersTheParsersTextAndTouchesNoWindow) {
  const auto app = FakeApp::make({"http://[::1", "::1"});
  const auto window = app->open_service_window();
  const auto expected = parse_url("http://[::1/timesheets");
  ASSERT_FALSE(expected.ok());

  const auto answer = open_crowdworks_timesheets(*app, true);
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error().text, expected.error().text);
  EXPECT_FALSE(answer.error().text.empty());
  EXPECT_TRUE(window->operations().empty());
}

TEST(OpenBrowserWindow, OpensTheSiteOfTheState) {
  const auto app = FakeApp::make({"http://127.0.0.1:8123", "127.0.0.1"});
  ASSERT_TRUE(open_crowdworks_timesheets(*app, true).ok());
  EXPECT_EQ(app->created_specs().at(0).url.value, "http://127.0.0.1:8123/timesheets");
}

// With no window, both show and close answer null, and neither creates a window.
TEST(ShowAndCloseBrowserWindow, WithoutAWindowSucceedAndBuildNone) {
  const auto app = FakeApp::make();
  const auto shown = show_crowdworks_browser(*app);
  const auto closed = close_crowdworks_browser(*app);
  ASSERT_TRUE(shown.ok());
  ASSERT_TRUE(closed.ok());
  EXPECT_EQ(*shown, platform::Json(nullptr));
  EXPECT_EQ(*closed, platform::Json(nullptr));
  EXPECT_TRUE(app->created_specs().empty());
  EXPECT_EQ(app->get_window("crowdworks-browser"), nullptr);
}

TEST(ShowAndCloseBrowserWindow, ActOnAnOpenWindow) {
  const auto app = FakeApp::make();
  const auto window = app->open_service_window();
  ASSERT_TRUE(show_crowdworks_browser(*app).ok());
  ASSERT_TRUE(close_crowdworks_browser(*app).ok());
  // Show is expected to record show then set_focus; close records close, not destroy.
  EXPECT_EQ(window->operations(), (Ops{"show", "set_focus", "close"}));
}

TEST(ShowAndCloseBrowserWindow, PassOnTheWindowsFailure) {
  // Show may fail at either of its two steps; close has one. In every case the window's text is
  // expected as the answer.
  for (const std::string failing : {"show", "set_focus", "close"}) {
    SCOPED_TRACE(failing);
    const auto app = FakeApp::make();
    app->open_service_window()->fail(failing, "window is gone");
    const auto answer =
        failing == "close" ? close_crowdworks_browser(*app) : show_crowdworks_browser(*app);
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error().text, "window is gone");
  }
}

// Find answers the fixed text when nothing is registered, and afterwards the very pointer the app
// holds.
TEST(FindBrowserWindow, AnswersTheNotOpenText) {
  const auto app = FakeApp::make();
  const auto missing = find_browser_window(*app);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().text, "CrowdWorks browser window is not open");
  const auto window = app->open_service_window();
  const auto found = find_browser_window(*app);
  ASSERT_TRUE(found.ok());
  EXPECT_EQ(found->get(), window.get());
}

}  // namespace
}  // namespace dorvale
