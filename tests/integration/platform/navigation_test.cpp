// The navigation hook: every page a window's top frame commits, its first page included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "integration/support/silent_server.hpp"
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
       {"/moved", TestPage("302 Found", "text/plain", "Location: /next\r\n", "")},
       {"/empty", TestPage("204 No Content", "text/plain", "", "")},
       {"/download",
        TestPage("200 OK", "text/plain",
                 "Content-Disposition: attachment; filename=\"notes.txt\"\r\n", "notes")},
       {"/cached",
        "<!doctype html><meta charset=\"utf-8\"><title>cached</title>"
        "<script>addEventListener('pageshow', (event) => {"
        "  if (event.persisted) document.title = 'restored';"
        "});</script>"}}};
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

  // The page navigates itself: blocked, the page it reached gives way to an empty one, which
  // the hook does not hear of.
  ASSERT_TRUE(run_script(*window, "location.href = '/blocked'; return true;", World::Page));
  ASSERT_TRUE(pump_until([&] { return seen_.size() == 2; }));
  EXPECT_TRUE(wait_for_script(
      *window, "return location.href === 'about:blank' && document.readyState === 'complete'",
      World::Page));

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
  // ... a redirect is seen where it leads, and a step back in history too.
  ASSERT_TRUE(run_script(*window, "location.href = '/moved'; return true;", World::Page));
  ASSERT_TRUE(wait_for_script(
      *window, "return location.pathname === '/next' && document.readyState === 'complete'",
      World::Page));
  ASSERT_TRUE(run_script(*window, "history.back(); return true;", World::Page));
  ASSERT_TRUE(wait_for_script(
      *window, "return location.pathname === '/framed' && document.readyState === 'complete'",
      World::Page));
  const std::string framed = server_.origin() + "/framed";
  const std::string next = server_.origin() + "/next";
  ASSERT_TRUE(pump_until([&] { return seen_.size() >= 3 && seen_.values().back() == framed; }));
  EXPECT_EQ(seen_.values(), (std::vector<std::string>{framed, next, framed}));
}

TEST_F(NavigationTest, HookHearsOfEachPageShownAndOfNoLoadThatShowsNone) {
  const std::string first = server_.origin() + "/first";
  const std::string cached = server_.origin() + "/cached";
  const auto window = open_recorded(external_window("outside", first));
  ASSERT_NE(window, nullptr);

  // Loads that end without a page of their own: the page stays (or, for a connection that
  // fails, WebKit's error page stands in for the page under its URL).
  for (const char* path : {"/empty", "/download"}) {
    SCOPED_TRACE(path);
    ASSERT_TRUE(run_script(*window, std::string("location.href = '") + path + "'; return true;",
                           World::Page));
    ASSERT_TRUE(pump_until([&] { return server_.hits(path) == 1; }));
  }
  const auto port = test_support::unused_port();
  ASSERT_NE(port, 0);
  const std::string refused = "http://127.0.0.1:" + std::to_string(port) + "/gone";
  ASSERT_TRUE(run_script(*window, "location.href = '" + refused + "'; return true;", World::Page));
  // WebKit's error page: the view shows the URL, the document is an empty one of its own.
  ASSERT_TRUE(wait_for_script(*window, "return location.href === 'about:blank'", World::Page));
  EXPECT_EQ(window->url(), refused);

  // Pages that show: a load of the page shown, and a page restored from the back-forward
  // cache, each count once more.
  const std::string cached_page_loaded =
      "return document.title === 'cached' && document.readyState === 'complete'";
  ASSERT_TRUE(window->navigate(cached));
  ASSERT_TRUE(wait_for_script(*window, cached_page_loaded, World::Page));
  ASSERT_TRUE(
      run_script(*window, "setTimeout(() => location.reload(), 0); return true;", World::Page));
  ASSERT_TRUE(pump_until([&] { return seen_.size() == 3; }));
  ASSERT_TRUE(wait_for_script(*window, cached_page_loaded, World::Page));
  ASSERT_TRUE(window->navigate(first));
  ASSERT_TRUE(wait_for_script(
      *window, "return location.pathname === '/first' && document.readyState === 'complete'",
      World::Page));
  ASSERT_TRUE(
      run_script(*window, "setTimeout(() => history.back(), 0); return true;", World::Page));
  ASSERT_TRUE(wait_for_script(*window, "return document.title === 'restored'", World::Page));
  ASSERT_TRUE(pump_until([&] { return seen_.size() == 5; }));
  EXPECT_EQ(seen_.values(), (std::vector<std::string>{first, cached, cached, first, cached}));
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
  // The refused page gives way to an empty one, which the hook (refusing everything) is not
  // asked about.
  EXPECT_TRUE(
      wait_for_script(*created.value(), "return location.href === 'about:blank'", World::Page));
  EXPECT_EQ(seen_.values(), std::vector<std::string>{server_.origin() + "/blocked"});
}

}  // namespace
}  // namespace dorvale::platform::testing
