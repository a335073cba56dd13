// Windows on outside pages: the bridge lives in a world of its own there.
#include <gtest/gtest.h>

#include "platform/app_handle.hpp"
#include "platform_fixture.hpp"
#include "test_http_server.hpp"
#include "test_pages.hpp"

namespace dorvale::platform::testing {
namespace {

// Checks a window on an outside page served by a local test server: the page's own script world
// must not see the native bridge, while the bridge's world on the same document has it and can
// call an allowed command. SetUp builds an application whose one handler echoes remote_echo
// arguments. It grants that command to the window labelled outside for URLs under the server's
// first origin, and opens that window before each test. The page below sets a global so each test
// can tell which world sees it.
const char* const kOutsidePage =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>outside</title></head>"
    "<body><p>an outside page</p><script>window.pageSecret = 'page';</script></body></html>";

class IsolationTest : public PlatformTest {
 protected:
  void SetUp() override {
    std::map<std::string, std::vector<PermissionGrant>> grants;
    // The pattern covers every path under the first origin only, which is why the test that moves
    // to other_origin sees a rejection.
    grant(grants, {"remote_echo"}, "outside", server_.origin() + "/*");
    AppBuilder builder;
    builder.invoke_handler([](Invocation invocation) {
      // Returning false reports any other command as not handled by this handler; true marks this
      // one handled.
      if (invocation.command != "remote_echo") return false;
      // Echoes the arguments unchanged, so { n: 1 } comes back as resolved {"n": 1}.
      invocation.responder.resolve(invocation.args);
      return true;
    });
    ASSERT_TRUE(build(std::move(builder), make_context(app_files(), std::move(grants))));
    // open_window waits in the bridge's world until the page has loaded and the bridge object
    // exists.
    window_ = open_window(external_window("outside", server_.origin() + "/page"));
    ASSERT_NE(window_, nullptr);
  }

  TestHttpServer server_{{{"/page", kOutsidePage}}};
  WindowPtr window_;
};

TEST_F(IsolationTest, OutsidePageCannotReachTheNativeSide) {
  const auto page_world = run_script(*window_,
                                     "return { bridge: typeof window.__NATIVE_BRIDGE__,"
                                     " handlers: typeof (window.webkit &&"
                                     "   window.webkit.messageHandlers &&"
                                     "   window.webkit.messageHandlers.dorvale),"
                                     " secret: window.pageSecret };",
                                     World::Page);
  ASSERT_TRUE(page_world) << page_world.error().text;
  // In the page's world neither the bridge global nor the WebKit message handler exists, yet the
  // page's own global is visible.
  EXPECT_EQ(*page_world,
            (Value{{"bridge", "undefined"}, {"handlers", "undefined"}, {"secret", "page"}}));

  // The bridge's world has the bridge and none of the page's globals; calls go through.
  EXPECT_EQ(run_script(*window_, "return typeof window.pageSecret").value(), "undefined");
  const auto outcome = invoke_from_page(*window_, "remote_echo", "{ n: 1 }");
  ASSERT_TRUE(outcome) << outcome.error().text;
  EXPECT_EQ(*outcome, (Value{{"resolved", {{"n", 1}}}}));
}

TEST_F(IsolationTest, NativeScriptsAndEventsRunInTheBridgeWorldOnTheSharedPage) {
  ASSERT_TRUE(
      window_->eval("document.body.dataset.seenFromNative = typeof window.__NATIVE_BRIDGE__;"
                    "window.__NATIVE_BRIDGE__.event.on('tick', (name, payload) => {"
                    "  document.body.dataset.tick = String(payload); });"));
  // Written from the bridge world but read in the page world: the DOM is shared between worlds
  // although globals are not.
  EXPECT_TRUE(wait_for_script(*window_, "return document.body.dataset.seenFromNative === 'object'",
                              World::Page));
  // The listener registered by the eval stores the payload 5 as the string '5'.
  ASSERT_TRUE(handle().emit("tick", 5));
  EXPECT_TRUE(wait_for_script(*window_, "return document.body.dataset.tick === '5'", World::Page));
}

TEST_F(IsolationTest, GrantsFollowThePageTheWindowShows) {
  // The same server under another host name is another site: nothing is granted there.
  ASSERT_TRUE(window_->navigate(server_.other_origin() + "/page"));
  // Hostname 'localhost' shows the navigation to the other origin has committed before the invoke
  // is tried.
  ASSERT_TRUE(wait_for_script(*window_,
                              "return location.hostname === 'localhost' &&"
                              " document.readyState === 'complete'"));
  const auto outcome = invoke_from_page(*window_, "remote_echo", "{}");
  ASSERT_TRUE(outcome) << outcome.error().text;
  EXPECT_EQ(*outcome,
            (Value{{"rejected", "Command remote_echo not allowed by ACL"}, {"type", "string"}}));
}

TEST_F(IsolationTest, ScriptsEvaluatedBeforeTheFirstPageLoadedRunInThatPage) {
  // Right after creation the view still shows its blank first document; a script evaluated
  // then must reach the page being loaded instead of vanishing with the blank one.
  auto created = handle().create_window(external_window("early", server_.origin() + "/page"));
  ASSERT_TRUE(created) << created.error().text;
  const WindowPtr window = created.value();
  ASSERT_TRUE(window->eval("window.earlyScriptSaw = location.pathname; undefined"));
  // Passes only if the script ran in the loaded /page document, where location.pathname is
  // '/page'.
  EXPECT_TRUE(wait_for_script(*window, "return window.earlyScriptSaw === '/page'"));
}

}  // namespace
}  // namespace dorvale::platform::testing
