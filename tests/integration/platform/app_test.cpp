// Building and running the application: plugins, configured windows, icon, storage, exit.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/prctl.h>

#include <cstdlib>

#include "platform/app_handle.hpp"
#include "platform/plugins/leftover_children.hpp"
#include "platform_fixture.hpp"
#include "test_http_server.hpp"
#include "test_pages.hpp"

namespace dorvale::platform::testing {
namespace {

/// Records its start and whether the configured window existed by then.
class StartRecorder final : public Plugin {
 public:
  // The outcome defaults to success. Passing an Error makes initialize, and with it the build,
  // fail with that text.
  StartRecorder(std::string name, Recorder<std::string>& starts, Result<void> outcome = {})
      : name_(std::move(name)), starts_(starts), outcome_(std::move(outcome)) {}
  std::string name() const override { return name_; }
  Result<void> initialize(AppHandle& app, const AppContext&) override {
    // Records whether the configured "main" window already exists when the plugin starts. The
    // tests expect "before main", which shows that plugins start before the configured windows are
    // created.
    starts_.add(name_ + (app.get_window("main") ? " after main" : " before main"));
    return outcome_;
  }
  void handle(const std::string&, Invocation invocation) override {
    invocation.responder.resolve(nullptr);
  }

 private:
  std::string name_;
  // Held by reference, so the Recorder must outlive the plugin; each test declares it before its
  // builder.
  Recorder<std::string>& starts_;
  Result<void> outcome_;
};

// Its 900 by 500 size is checked later through the page's innerWidth and innerHeight, and its
// minimum sizes are smaller than that size.
WindowConfig main_config() {
  WindowConfig config;
  config.label = "main";
  config.page = "index.html";
  config.title = "Configured";
  config.width = 900;
  config.height = 500;
  config.min_width = 600;
  config.min_height = 400;
  return config;
}

using AppTest = PlatformTest;

TEST_F(AppTest, BuildStartsThePluginsInOrderThenTheConfiguredWindows) {
  Recorder<std::string> starts;
  AppBuilder builder;
  builder.plugin(std::make_unique<StartRecorder>("first", starts));
  builder.plugin(std::make_unique<StartRecorder>("second", starts));
  AppContext context = make_context(app_files(), {});
  context.config.windows.push_back(main_config());
  // An RGBA icon of width 2 and height 3 takes 2 * 3 * 4 = 24 bytes, four per pixel; the test then
  // expects a single 2 by 3 default icon.
  context.default_icon_rgba = std::vector<std::uint8_t>(2 * 3 * 4, 0x80);
  context.default_icon_width = 2;
  context.default_icon_height = 3;
  ASSERT_TRUE(build(std::move(builder), std::move(context)));

  EXPECT_EQ(starts.values(), (std::vector<std::string>{"first before main", "second before main"}));
  const auto main = handle().get_window("main");
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(main->is_visible());
  // Waits for the module script to run before the page's size and URL are read.
  ASSERT_TRUE(wait_for_script(*main, "return window.moduleRan === true"));
  EXPECT_EQ(main->url(), "dorvale://localhost/index.html");
  EXPECT_EQ(run_script(*main, "return [window.innerWidth, window.innerHeight]").value(),
            Value::array({900, 500}));

  // The list is a copy whose pixbufs are not referenced, so only the list itself is freed.
  GList* icons = gtk_window_get_default_icon_list();
  ASSERT_EQ(g_list_length(icons), 1u);
  EXPECT_EQ(gdk_pixbuf_get_width(GDK_PIXBUF(icons->data)), 2);
  EXPECT_EQ(gdk_pixbuf_get_height(GDK_PIXBUF(icons->data)), 3);
  g_list_free(icons);
}

TEST_F(AppTest, BuildFailsWithTheFailureOfAPluginOrAWindow) {
  struct Case {
    std::string name;
    Result<void> plugin_start;
    std::string window_label;
    std::string error;
  };
  // A plugin's failure comes back prefixed with "plugin <name> failed to start: ". In the window
  // case the plugin starts fine and the empty label alone fails the build.
  const std::vector<Case> cases = {
      {"plugin", Error{"no service"}, "main", "plugin broken failed to start: no service"},
      {"window", {}, "", "a window label must not be empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder<std::string> starts;
    AppBuilder builder;
    builder.plugin(std::make_unique<StartRecorder>("broken", starts, c.plugin_start));
    AppContext context = make_context(app_files(), {});
    WindowConfig window = main_config();
    window.label = c.window_label;
    context.config.windows.push_back(window);
    // Builds directly rather than through the fixture so that the error text of the failed result
    // can be compared.
    const auto built = std::move(builder).build(std::move(context));
    ASSERT_FALSE(built);
    EXPECT_EQ(built.error().text, c.error);
  }
}

TEST_F(AppTest, DevelopmentServerPagesCountAsTheApplicationsOwn) {
  TestHttpServer server({{"/index.html", app_files().at("/index.html")}});
  std::map<std::string, std::vector<PermissionGrant>> grants;
  grant(grants, {"plugin:app|version"}, "main");
  AppContext context = make_context(app_files(), std::move(grants));
  // With a development server set, "main" loads index.html from the server's origin. The grant
  // still lets that page call plugin:app|version.
  context.config.dev_server_url = server.origin() + "/";
  ASSERT_TRUE(build(AppBuilder(), std::move(context)));

  const auto main = open_window(app_window("main"));
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->url(), server.origin() + "/index.html");
  const auto outcome = invoke_from_page(*main, "plugin:app|version");
  ASSERT_TRUE(outcome) << outcome.error().text;
  EXPECT_EQ(*outcome, (Value{{"resolved", "9.8.7"}}));
}

TEST_F(AppTest, RunEndsWithTheFirstExitRequest) {
  ASSERT_TRUE(build(AppBuilder(), make_context(app_files(), {})));
  // The task runs on a worker thread. Only the first request counts, so run returns 7 and the 9 is
  // ignored.
  handle().spawn_task([app = app_->handle()] {
    app->request_exit(7);
    app->request_exit(9);
  });
  EXPECT_EQ(app_->run(), 7);
}

TEST_F(AppTest, ExitRequestedBeforeRunEndsItAtOnce) {
  ASSERT_TRUE(build(AppBuilder(), make_context(app_files(), {})));
  // A request made before the loop starts is kept, and run returns 3 at once.
  handle().request_exit(3);
  EXPECT_EQ(app_->run(), 3);
}

TEST_F(AppTest, ExitRequestAfterTheLoopEndedEndsTheProcessAtOnce) {
  // The threadsafe style runs the death test's body in a freshly executed copy of the test binary.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The web engine's processes of the child outlive it: they pass to this process, which
  // collects them, and the fixture waits for them before it removes the home they write in.
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  // Exit codes 100, 101 and 102 mark steps that went wrong in the child. Exiting with 5 shows that
  // a request made after run has returned ends the process itself.
  EXPECT_EXIT(
      {
        if (!build(AppBuilder(), make_context(app_files(), {}))) std::_Exit(100);
        handle().request_exit(2);
        if (app_->run() != 2) std::_Exit(101);
        handle().request_exit(5);  // nothing runs a loop any more
        std::_Exit(102);
      },
      ::testing::ExitedWithCode(5), "");
  plugins::adopt_leftover_children();
  ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// Unset, the build sets the variable to "1"; a user's "0" is left as it is.
TEST_F(AppTest, DmabufRendererIsTurnedOffUnlessTheUserChose) {
  struct Case {
    const char* before;
    std::string after;
  };
  const std::vector<Case> cases = {{nullptr, "1"}, {"0", "0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before != nullptr ? c.before : "unset");
    if (c.before != nullptr) {
      setenv("WEBKIT_DISABLE_DMABUF_RENDERER", c.before, 1);
    } else {
      unsetenv("WEBKIT_DISABLE_DMABUF_RENDERER");
    }
    ASSERT_TRUE(build(AppBuilder(), make_context(app_files(), {})));
    const char* after = std::getenv("WEBKIT_DISABLE_DMABUF_RENDERER");
    EXPECT_EQ(after != nullptr ? std::string(after) : std::string("unset"), c.after);
    // Drops the application so that the next case builds a fresh one under the changed
    // environment.
    app_.reset();
  }
}

TEST_F(AppTest, CookiesOutliveTheApplication) {
  TestHttpServer server(std::map<std::string, TestPage>{
      {"/page", "<!doctype html><meta charset=\"utf-8\"><p>page</p>"}});
  // Each call builds a new application over the same home directory and opens an outside page in
  // it.
  const auto open_page = [&] {
    EXPECT_TRUE(build(AppBuilder(), make_context(app_files(), {})));
    return open_window(external_window("outside", server.origin() + "/page"), World::Page);
  };
  {
    const auto window = open_page();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(run_script(*window, "document.cookie = 'login=kept; max-age=3600'; return true;",
                           World::Page));
    // Ends the first application while the cookie is set, so the second build can only find the
    // cookie in what was stored on disk.
    app_.reset();
  }
  // The data directory is named after the application's id.
  EXPECT_TRUE(std::filesystem::exists(home_ / "data" / "com.example.platform-test"));
  const auto window = open_page();
  ASSERT_NE(window, nullptr);
  // The script reloads the page while the cookie is missing, and wait_for_script repeats it until
  // the cookie shows up.
  EXPECT_TRUE(wait_for_script(*window,
                              "if (!document.cookie.includes('login=kept')) location.reload();"
                              " return document.cookie.includes('login=kept');",
                              World::Page));
}

}  // namespace
}  // namespace dorvale::platform::testing
