// A window on the application's own pages holds only them: no other page, in any frame, no
// pop-ups, and no frame but the top one speaks for the window.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/app_handle.hpp"
#include "platform_fixture.hpp"
#include "test_http_server.hpp"
#include "test_pages.hpp"

namespace dorvale::platform::testing {
namespace {

/// An outside page that, once loaded, tries the channel and says so to its server.
const char* const kForeignPage = R"(<!doctype html><meta charset="utf-8"><p>foreign</p><script>
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers.dorvale;
  const tell = (what) => fetch("/told-" + what, { mode: "no-cors" });
  if (!channel) tell("no-channel");
  else channel.postMessage({ command: "echo", args: { from: "foreign" } })
      .then(() => tell("answered"), () => tell("refused"));
</script>)";

/// An application page shown in a frame, posting into the channel by itself: once without a
/// key, once with a guessed one.
const char* const kFramePage = R"(<!doctype html><meta charset="utf-8"><script>
  const channel = window.webkit.messageHandlers.dorvale;
  const post = (message) => channel.postMessage(message).then(JSON.parse, String);
  window.outcomes = Promise.all([
    post({ command: "echo", args: { from: "frame" } }),
    post({ command: "echo", args: { from: "frame" }, bridgeKey: "00000000" }),
  ]);
</script>)";

class AppPagesTest : public PlatformTest {
 protected:
  void SetUp() override {
    auto files = app_files();
    files.emplace("/frame.html", kFramePage);
    std::map<std::string, std::vector<PermissionGrant>> grants;
    grant(grants, {"echo"}, "main");
    AppBuilder builder;
    builder.invoke_handler([this](Invocation invocation) {
      if (invocation.command != "echo") return false;
      echoed_.add(invocation.args.dump());
      invocation.responder.resolve(invocation.args);
      return true;
    });
    ASSERT_TRUE(build(std::move(builder), make_context(files, std::move(grants))));
    main_ = open_window(app_window("main"));
    ASSERT_NE(main_, nullptr);
  }

  /// Waits until whatever the page started before has reached the network: a request the page
  /// makes now to the server is answered.
  void settle() {
    const auto pinged = run_script(*main_,
                                   "await fetch(" + Json(server_.origin() + "/ping").dump() +
                                       ", { mode: 'no-cors' }); return true;",
                                   World::Page);
    ASSERT_TRUE(pinged) << pinged.error().text;
  }

  void expect_app_page_in_place() {
    const auto page =
        run_script(*main_, "return location.href + ' ' + window.moduleRan", World::Page);
    ASSERT_TRUE(page) << page.error().text;
    EXPECT_EQ(*page, "dorvale://localhost/index.html true");
    EXPECT_EQ(main_->url(), "dorvale://localhost/index.html");
  }

  TestHttpServer server_{{{"/foreign", kForeignPage}, {"/ping", "pong"}}};
  Recorder<std::string> echoed_;
  WindowPtr main_;
};

TEST_F(AppPagesTest, NavigationsToOtherPagesLeaveTheAppPageInPlace) {
  const std::string foreign = Json(server_.origin() + "/foreign").dump();
  const std::vector<std::string> attempts = {
      "location.href = " + foreign,
      "location.replace(" + foreign + ")",
      "const form = document.createElement('form'); form.action = " + foreign +
          "; document.body.append(form); form.submit()",
      "location.href = 'data:text/html,<p>replaced</p>'",
      "location.href = 'about:blank'",
  };
  for (const auto& attempt : attempts) {
    SCOPED_TRACE(attempt);
    ASSERT_TRUE(run_script(*main_, attempt + "; return true;", World::Page));
    ASSERT_NO_FATAL_FAILURE(settle());
    ASSERT_NO_FATAL_FAILURE(expect_app_page_in_place());
  }
  EXPECT_EQ(server_.hits("/foreign"), 0);

  // Its own pages it may still go to.
  ASSERT_TRUE(run_script(
      *main_, "location.href = 'dorvale://localhost/index.html?again'; return true;", World::Page));
  EXPECT_TRUE(wait_for_script(
      *main_, "return location.search === '?again' && document.readyState === 'complete'",
      World::Page));
}

TEST_F(AppPagesTest, AForeignFrameNeitherLoadsNorCalls) {
  const auto added = run_script(*main_,
                                "const frame = document.createElement('iframe');"
                                "frame.src = " +
                                    Json(server_.origin() + "/foreign").dump() +
                                    ";"
                                    "document.body.append(frame);"
                                    "return true;",
                                World::Page);
  ASSERT_TRUE(added) << added.error().text;
  ASSERT_NO_FATAL_FAILURE(settle());
  // The frame stays an empty document of the application's page.
  const auto frame =
      run_script(*main_, "return document.querySelector('iframe').contentDocument.body.innerHTML",
                 World::Page);
  ASSERT_TRUE(frame) << frame.error().text;
  EXPECT_EQ(*frame, "");
  EXPECT_EQ(server_.hits("/foreign"), 0);
  EXPECT_EQ(server_.hits("/told-answered") + server_.hits("/told-refused"), 0);
  EXPECT_EQ(echoed_.size(), 0u);
  expect_app_page_in_place();
}

TEST_F(AppPagesTest, OnlyTheTopFramesBridgeSpeaksForTheWindow) {
  // A frame of the application's own pages loads, but what it posts by itself is refused.
  const auto outcomes = run_script(*main_,
                                   "const frame = document.createElement('iframe');"
                                   "frame.src = 'dorvale://localhost/frame.html';"
                                   "document.body.append(frame);"
                                   "await new Promise((r) => frame.addEventListener('load', r));"
                                   "return await frame.contentWindow.outcomes;",
                                   World::Page);
  ASSERT_TRUE(outcomes) << outcomes.error().text;
  const Value refused = {{"ok", false}, {"error", "Command echo not allowed by ACL"}};
  EXPECT_EQ(*outcomes, Value::array({refused, refused}));
  // So is a post of the top frame's page that passes the bridge by.
  const auto direct = run_script(*main_,
                                 "return JSON.parse(await window.webkit.messageHandlers.dorvale"
                                 ".postMessage({ command: 'echo', args: {} }));",
                                 World::Page);
  ASSERT_TRUE(direct) << direct.error().text;
  EXPECT_EQ(*direct, refused);
  EXPECT_EQ(echoed_.size(), 0u);

  // The bridge itself still calls.
  const auto outcome = invoke_from_page(*main_, "echo", "{ from: 'bridge' }");
  ASSERT_TRUE(outcome) << outcome.error().text;
  EXPECT_EQ(*outcome, (Value{{"resolved", {{"from", "bridge"}}}}));
  EXPECT_EQ(echoed_.values(), std::vector<std::string>{R"({"from":"bridge"})"});
}

TEST_F(AppPagesTest, NoWindowOpensFromAnAppPage) {
  const std::string foreign = Json(server_.origin() + "/foreign").dump();
  const auto opened = run_script(*main_,
                                 "const opened = window.open(" + foreign +
                                     ");"
                                     "const link = document.createElement('a');"
                                     "link.href = " +
                                     foreign +
                                     "; link.target = '_blank';"
                                     "document.body.append(link); link.click();"
                                     "return opened === null;",
                                 World::Page);
  ASSERT_TRUE(opened) << opened.error().text;
  EXPECT_EQ(*opened, true);
  ASSERT_NO_FATAL_FAILURE(settle());
  EXPECT_EQ(server_.hits("/foreign"), 0);
  expect_app_page_in_place();
}

/// The web view of the shown window titled `title`, or null.
GtkWidget* web_view_of(const std::string& title) {
  GList* toplevels = gtk_window_list_toplevels();
  GtkWidget* found = nullptr;
  for (GList* item = toplevels; item != nullptr && found == nullptr; item = item->next) {
    GtkWindow* window = GTK_WINDOW(item->data);
    const char* shown = gtk_window_get_title(window);
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(window));
    if (shown != nullptr && title == shown && child != nullptr && WEBKIT_IS_WEB_VIEW(child)) {
      found = child;
    }
  }
  g_list_free(toplevels);
  return found;
}

TEST_F(AppPagesTest, NothingCanBeDroppedOnTheView) {
  TestHttpServer outside{{{"/page", "<!doctype html><meta charset=\"utf-8\"><p>outside</p>"}}};
  const auto browser = open_window(external_window("outside", outside.origin() + "/page"));
  ASSERT_NE(browser, nullptr);
  GtkWidget* app_view = web_view_of("main");
  GtkWidget* outside_view = web_view_of("outside");
  ASSERT_NE(app_view, nullptr);
  ASSERT_NE(outside_view, nullptr);
  // The view of the app's pages takes no drop, shown and loaded; an outside page's view does.
  EXPECT_EQ(gtk_drag_dest_get_target_list(app_view), nullptr);
  EXPECT_NE(gtk_drag_dest_get_target_list(outside_view), nullptr);
}

}  // namespace
}  // namespace dorvale::platform::testing
