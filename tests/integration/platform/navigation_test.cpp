// The navigation hook: every navigation of a window's top frame, its first page included.
#include <gtest/gtest.h>

#include "platform/app_handle.hpp"
#include "platform_fixture.hpp"
#include "test_http_server.hpp"
#include "test_pages.hpp"

namespace dorvale::platform::testing {
namespace {

const char* const kPage =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>page</title></head>"
    "<body>page</body></html>";

class NavigationTest : public PlatformTest {
 protected:
  void SetUp() override { ASSERT_TRUE(build(AppBuilder(), make_context(app_files(), {}))); }

  /// A window whose hook records every URL and allows all but those containing "blocked".
  WindowPtr open_recorded(WindowSpec spec) {
    spec.on_navigation = [this](const std::string& url) {
      seen_.add(url);
      return url.find("blocked") == std::string::npos;
    };
    return open_window(std::move(spec), World::Page);
  }

  TestHttpServer server_{
      {{"/first", kPage},
       {"/blocked", kPage},
       {"/next", kPage},
       {"/framed",
        "<!doctype html><meta charset=\"utf-8\">"
        "<iframe src=\"/next\"></iframe>"
        "<iframe src=\"/blocked\"></iframe>"},
       {"/moved", TestPage("302 Found", "text/plain", "Location: /next\r\n", "")}}};
  Recorder<std::string> seen_;
};

TEST_F(NavigationTest, HookSeesTheFirstPageOnce) {
  struct Case {
    WindowSpec spec;
    std::string first_url;
  };
  const std::vector<Case> cases = {
      {app_window("app"), "dorvale://localhost/index.html"},
      {external_window("outside", server_.origin() + "/first"), server_.origin() + "/first"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first_url);
    const auto before = seen_.size();
    const auto window = open_recorded(c.spec);
    ASSERT_NE(window, nullptr);
    const auto seen = seen_.values();
    EXPECT_EQ(
        std::vector<std::string>(seen.begin() + static_cast<std::ptrdiff_t>(before), seen.end()),
        std::vector<std::string>{c.first_url});
  }
}

TEST_F(NavigationTest, HookSeesLaterNavigationsAndCanBlockThem) {
  const auto window = open_recorded(external_window("outside", server_.origin() + "/first"));
  ASSERT_NE(window, nullptr);

  // The page navigates itself: blocked, it stays where it is.
  ASSERT_TRUE(run_script(*window, "location.href = '/blocked'; return true;", World::Page));
  ASSERT_TRUE(pump_until([&] { return seen_.size() == 2; }));
  EXPECT_EQ(run_script(*window, "return location.pathname", World::Page).value(), "/first");
  EXPECT_TRUE(wait_for_script(*window, "return document.readyState === 'complete'", World::Page));

  // Native code navigates it: allowed.
  ASSERT_TRUE(window->navigate(server_.origin() + "/next"));
  ASSERT_TRUE(wait_for_script(
      *window, "return location.pathname === '/next' && document.readyState === 'complete'",
      World::Page))
      << "at " << window->url() << ", /next asked " << server_.hits("/next") << " times";
  EXPECT_EQ(window->url(), server_.origin() + "/next");
  EXPECT_EQ(seen_.values(),
            (std::vector<std::string>{server_.origin() + "/first", server_.origin() + "/blocked",
                                      server_.origin() + "/next"}));
}

TEST_F(NavigationTest, HookSeesTheTopFrameOnlyWithRedirectsAndHistory) {
  const auto window = open_recorded(external_window("outside", server_.origin() + "/framed"));
  ASSERT_NE(window, nullptr);
  // The frames loaded (the blocking hook never sees them) ...
  EXPECT_TRUE(wait_for_script(*window,
                              "return Array.from(document.querySelectorAll('iframe')).every("
                              "  (f) => f.contentDocument.readyState === 'complete' &&"
                              "         f.contentDocument.body !== null)",
                              World::Page));
  EXPECT_EQ(server_.hits("/blocked"), 1);
  // ... a redirect is seen where it leads (and where it began, when the view shows that
  // before the redirect arrives), and a step back in history too.
  ASSERT_TRUE(run_script(*window, "location.href = '/moved'; return true;", World::Page));
  ASSERT_TRUE(wait_for_script(
      *window, "return location.pathname === '/next' && document.readyState === 'complete'",
      World::Page));
  ASSERT_TRUE(run_script(*window, "history.back(); return true;", World::Page));
  ASSERT_TRUE(wait_for_script(
      *window, "return location.pathname === '/framed' && document.readyState === 'complete'",
      World::Page));
  const std::string framed = server_.origin() + "/framed";
  const std::string moved = server_.origin() + "/moved";
  const std::string next = server_.origin() + "/next";
  ASSERT_TRUE(pump_until([&] { return seen_.size() >= 3 && seen_.values().back() == framed; }));
  const auto seen = seen_.values();
  EXPECT_TRUE(seen == (std::vector<std::string>{framed, next, framed}) ||
              seen == (std::vector<std::string>{framed, moved, next, framed}))
      << ::testing::PrintToString(seen);
}

TEST_F(NavigationTest, HookCanBlockTheFirstPage) {
  WindowSpec spec = external_window("outside", server_.origin() + "/blocked");
  spec.on_navigation = [this](const std::string& url) {
    seen_.add(url);
    return false;
  };
  const auto created = handle().create_window(spec);
  ASSERT_TRUE(created) << created.error().text;
  ASSERT_TRUE(pump_until([&] { return seen_.size() == 1; }));
  EXPECT_EQ(run_script(*created.value(), "return location.href", World::Page).value(),
            "about:blank");
}

}  // namespace
}  // namespace dorvale::platform::testing
