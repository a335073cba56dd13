// What the service's pages can and cannot do through the service window: they download and
// print nothing, their frames tell no login state, the windows they open are plain pop-ups, a
// few at a time, that go with the service window, and the application's own pages neither load
// there nor are read from there.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "integration/service/service_fixture.hpp"
#include "integration/support/temp_dir.hpp"
#include "integration/support/top_level_windows.hpp"
#include "integration/support/wait.hpp"

namespace dorvale::test_support {
namespace {

using platform::Json;

constexpr const char* MAIN_WINDOW_TITLE = "Dorvale";
constexpr const char* POPUP_TITLE = "ポップアップ (imitation)";
/// How long one look into a window may take: a page held up by a modal dialog never answers.
constexpr auto ONE_TRY = std::chrono::seconds(3);

/// Adds a frame with `src` to the service page and answers once the frame has loaded.
std::string add_frame_script(const std::string& src) {
  return "const frame = document.createElement('iframe');\n"
         "frame.src = " +
         Json(src).dump() +
         ";\n"
         "const loaded = new Promise((resolve) => frame.addEventListener('load', resolve));\n"
         "document.body.append(frame);\n"
         "await loaded;\n"
         "return true;";
}

/// Everything under a folder: each path with its bytes, or "<folder>" for a folder.
std::map<std::string, std::string> folder_contents(const std::filesystem::path& root) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::string key = std::filesystem::relative(entry.path(), root).string();
    if (entry.is_directory()) {
      contents[key] = "<folder>";
      continue;
    }
    std::ifstream in(entry.path(), std::ios::binary);
    contents[key] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return contents;
}

class ServiceDownloadTest : public ServiceTest {
 protected:
  ServiceDownloadTest() : downloads_(TempDir::create("dorvale-downloads-").value()) {
    // Files a download of the site's files would replace or remove.
    std::ofstream(downloads_.path() / "notes.txt") << "the user's own notes\n";
    std::filesystem::create_directory(downloads_.path() / "data.bin");
    std::filesystem::create_directories(downloads_.path() / "kept" / "inside");
    std::ofstream(downloads_.path() / "kept" / "inside" / "keep.txt") << "keep me\n";
  }

  std::vector<std::pair<std::filesystem::path, std::string>> config_files() const override {
    return {{"user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"" + downloads_.path().string() + "\"\n"}};
  }

  TempDir downloads_;
};

TEST_F(ServiceDownloadTest, NoPageOfTheHiddenWindowWritesIntoTheDownloadFolder) {
  const auto before = folder_contents(downloads_.path());
  ASSERT_NO_FATAL_FAILURE(log_in(false));

  // The page itself goes to files it cannot show ...
  for (const char* file :
       {"/files/notes.txt?disposition=attachment", "/files/launcher.desktop", "/files/data.bin"}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(
        in_service_window(World::Bridge, "location.href = " + Json(file).dump() + "; return true;"),
        true);
    // ... and stays where it was. A script that meets the refused navigation may never
    // answer, so the frame is added with short tries.
    EXPECT_TRUE(service_window_shows(add_frame_script("/files/notes.txt"), true));
  }
  // Frames with such files, and a link with the download attribute; a frame that loads after
  // them shows that the page has gone on.
  EXPECT_EQ(
      in_service_window(World::Bridge,
                        "for (const file of ['/files/notes.txt?disposition=attachment',\n"
                        "                    '/files/launcher.desktop', '/files/data.bin']) {\n"
                        "  const frame = document.createElement('iframe');\n"
                        "  frame.src = file;\n"
                        "  document.body.append(frame);\n"
                        "}\n"
                        "const link = document.createElement('a');\n"
                        "link.href = '/files/notes.txt';\n"
                        "link.download = 'notes.txt';\n"
                        "document.body.append(link);\n"
                        "link.click();\n"
                        "return true;"),
      true);
  EXPECT_TRUE(service_window_shows(add_frame_script("/files/notes.txt?after=frames"), true));

  EXPECT_TRUE(service_page_loaded("/timesheets"));
  const auto page =
      capture_until([](const ScriptValue& summary) { return summary.at("dailyRows") > 0; });
  EXPECT_TRUE(page) << page.error().text;
  EXPECT_EQ(folder_contents(downloads_.path()), before);
}

class ServiceWindowContentTest : public ServiceTest {
 protected:
  /// The host's windows shown on the display, with the titles they have.
  std::vector<TopLevelWindow> shown_windows() {
    std::vector<TopLevelWindow> shown;
    const auto windows = top_level_windows();
    if (!windows) return shown;
    for (const auto& window : windows.value()) {
      if (window.viewable && window.pid == host_->pid()) shown.push_back(window);
    }
    return shown;
  }

  /// The titles of the host's shown windows other than the main window.
  std::vector<std::string> titles_besides_main() {
    std::vector<std::string> titles;
    for (const auto& window : shown_windows()) {
      if (window.title != MAIN_WINDOW_TITLE) titles.push_back(window.title);
    }
    return titles;
  }

  /// The shown pop-up windows with the imitation site's pop-up page.
  std::vector<TopLevelWindow> shown_popups() {
    std::vector<TopLevelWindow> popups;
    for (const auto& window : shown_windows()) {
      if (window.title == POPUP_TITLE) popups.push_back(window);
    }
    return popups;
  }

  /// The pop-up window with the imitation site's pop-up page, when one is shown.
  std::optional<TopLevelWindow> shown_popup() {
    const auto popups = shown_popups();
    if (popups.empty()) return std::nullopt;
    return popups.front();
  }

  /// Opens the pop-up page from the service page and waits until it has loaded and shows.
  void open_popup() {
    ASSERT_EQ(in_service_window(World::Bridge,
                                "window.popup = window.open('/popup/', 'popup',"
                                "                           'width=480,height=360');\n"
                                "return window.popup !== null;"),
              true);
    const auto loaded = eval_until_equals(
        *client_, SERVICE_WINDOW, World::Bridge,
        "const page = window.popup.document;\n"
        "return page.readyState === 'complete' && page.body !== null ?\n"
        "    { path: window.popup.location.pathname, bridge: page.body.dataset.bridge,\n"
        "      channel: page.body.dataset.channel,\n"
        "      session: page.cookie.includes('cw_session=1') } : null;",
        ScriptValue({{"path", "/popup/"},
                     {"bridge", "undefined"},
                     {"channel", "false"},
                     {"session", true}}));
    ASSERT_TRUE(loaded) << loaded.error().text;
    ASSERT_TRUE(wait_until([&] { return shown_popup().has_value(); }));
  }

  ::testing::AssertionResult popup_closes() {
    const auto closed = eval_until_equals(*client_, SERVICE_WINDOW, World::Bridge,
                                          "return window.popup.closed;", true);
    if (!closed) return ::testing::AssertionFailure() << closed.error().text;
    if (!wait_until([&] { return !shown_popup().has_value(); })) {
      return ::testing::AssertionFailure() << "the pop-up window is still shown";
    }
    return ::testing::AssertionSuccess();
  }
};

TEST_F(ServiceWindowContentTest, AFrameOfTheLoginPageTellsNoLoginState) {
  ASSERT_NO_FATAL_FAILURE(log_in(false));
  ASSERT_NO_FATAL_FAILURE(listen_to_login_state());

  ASSERT_EQ(in_service_window(World::Bridge, add_frame_script("/login/")), true);
  EXPECT_EQ(in_service_window(World::Bridge,
                              "return document.querySelector('iframe').contentWindow"
                              ".location.pathname;"),
            "/login/");
  // The next page of the top frame is the first to announce anything.
  ASSERT_EQ(call("open_crowdworks_timesheets", {{"visible", false}}),
            ScriptValue({{"resolved", nullptr}}));
  ASSERT_TRUE(login_states_become({"logged_in"}));
  EXPECT_EQ(call("get_login_state"), ScriptValue({{"resolved", "logged_in"}}));

  // The top frame's own navigations do, a step back in history included.
  ASSERT_TRUE(service_page_loaded("/timesheets"));
  ASSERT_EQ(in_service_window(World::Bridge, "location.href = '/login/'; return true;"), true);
  ASSERT_TRUE(login_states_become({"logged_in", "logged_out"}));
  ASSERT_TRUE(service_page_loaded("/login/"));
  ASSERT_EQ(in_service_window(World::Bridge, "history.back(); return true;"), true);
  ASSERT_TRUE(login_states_become({"logged_in", "logged_out", "logged_in"}));
  EXPECT_EQ(call("get_login_state"), ScriptValue({{"resolved", "logged_in"}}));
}

TEST_F(ServiceWindowContentTest, APopupOpensAsAPlainWindowAndCloses) {
  ASSERT_NO_FATAL_FAILURE(log_in(false));

  // Its page closes it.
  ASSERT_NO_FATAL_FAILURE(open_popup());
  ASSERT_EQ(
      in_service_window(World::Bridge, "window.popup.postMessage('close', '*'); return true;"),
      true);
  EXPECT_TRUE(popup_closes());

  // The user closes it.
  ASSERT_NO_FATAL_FAILURE(open_popup());
  const auto popup = shown_popup();
  ASSERT_TRUE(popup.has_value());
  ASSERT_TRUE(request_close(*popup));
  EXPECT_TRUE(popup_closes());

  // The application goes on.
  EXPECT_EQ(call("get_login_state"), ScriptValue({{"resolved", "logged_in"}}));
}

TEST_F(ServiceWindowContentTest, NoPagePrintsAndTheApplicationClosesAfterwards) {
  ASSERT_NO_FATAL_FAILURE(log_in(false));
  ASSERT_NO_FATAL_FAILURE(open_popup());
  const std::vector<std::string> popup_only = {POPUP_TITLE};
  ASSERT_EQ(titles_besides_main(), popup_only);

  struct Case {
    const char* page;
    std::string window;
    World world;
    std::string print;
  };
  const Case cases[] = {
      {"the hidden service page", std::string(SERVICE_WINDOW), World::Page, "print()"},
      {"a pop-up", std::string(SERVICE_WINDOW), World::Bridge, "window.popup.print()"},
      {"the main page", "main", World::Page, "print()"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    // The page asks from a timer of its own, with no click of the user's, and notes when the
    // request has come back.
    const auto asked = client_->eval(c.window, c.world,
                                     "const mark = " + Json(c.page).dump() + ";\n" +
                                         "setTimeout(() => { " + c.print +
                                         "; document.body.dataset.printed = mark; }, 0);\n"
                                         "return true;");
    ASSERT_TRUE(asked) << asked.error().text
                       << "; shown: " << ::testing::PrintToString(titles_besides_main());
    std::vector<std::string> shown;
    ScriptValue printed;
    ASSERT_TRUE(wait_until([&] {
      shown = titles_besides_main();
      if (shown != popup_only) return true;  // a dialog came up
      const auto value = client_->eval(c.window, c.world,
                                       "return document.body.dataset.printed ?? null;", ONE_TRY);
      printed = value ? value.value() : ScriptValue(value.error().text);
      return printed == c.page;
    })) << "last seen: "
        << printed.dump();
    EXPECT_EQ(shown, popup_only);
    EXPECT_EQ(printed, c.page);
  }

  // The user closes the application with the main window's close button.
  std::optional<TopLevelWindow> main_window;
  for (const auto& window : shown_windows()) {
    if (window.title == MAIN_WINDOW_TITLE) main_window = window;
  }
  ASSERT_TRUE(main_window.has_value());
  ASSERT_TRUE(request_close(*main_window));
  const auto status = host_->wait_for_exit(WINDOW_DEADLINE);
  ASSERT_TRUE(status.has_value()) << "the host still runs after the close request";
  EXPECT_EQ(status->code, std::optional(0)) << status->describe() << "\n" << host_->stderr_text();
}

/// Asks for `count` pop-ups of the site at once, each of its own name, and answers which the
/// page got (the evaluation carries a user gesture, as a click would).
std::string open_popups_script(int count, const std::string& names) {
  return "const count = " + std::to_string(count) + ", names = " + Json(names).dump() +
         ";\n"
         "const opened = [];\n"
         "for (let i = 0; i < count; i++) {\n"
         "  opened.push(window.open('/popup/?' + names + i, names + i, 'width=320,height=240'));\n"
         "}\n"
         "window[names] = opened;\n"
         "return opened.map((popup) => popup !== null);";
}

TEST_F(ServiceWindowContentTest, APageGetsAtMostFourPopupsAndTheyGoWithTheServiceWindow) {
  ASSERT_NO_FATAL_FAILURE(log_in(false));
  const std::vector<bool> first_four = {true, true, true, true};

  // One gesture asks for ten windows: four open, the rest are refused.
  std::vector<bool> expected = first_four;
  expected.resize(10, false);
  EXPECT_EQ(in_service_window(World::Bridge, open_popups_script(10, "popups")),
            ScriptValue(expected));
  ASSERT_TRUE(wait_until([&] { return shown_popups().size() == 4; }))
      << shown_popups().size() << " pop-ups shown";

  // One closes: there is room for one more, also for a pop-up that a pop-up's page opens.
  ASSERT_EQ(
      in_service_window(World::Bridge, "window.popups[0].postMessage('close', '*'); return true;"),
      true);
  ASSERT_TRUE(eval_until_equals(*client_, SERVICE_WINDOW, World::Bridge,
                                "return window.popups[0].closed;", true));
  EXPECT_EQ(in_service_window(World::Bridge,
                              "const child = window.popups[1].open('/popup/?child', 'child',\n"
                              "                                   'width=320,height=240');\n"
                              "return child !== null && child.opener === window.popups[1];"),
            true);
  // The pop-up of a pop-up counts like any other.
  EXPECT_EQ(in_service_window(World::Bridge,
                              "return [window.open('/popup/?fifth', 'fifth'),\n"
                              "        window.popups[2].open('/popup/?sixth', 'sixth')]\n"
                              "    .map((popup) => popup !== null);"),
            ScriptValue({false, false}));
  ASSERT_TRUE(wait_until([&] { return shown_popups().size() == 4; }))
      << shown_popups().size() << " pop-ups shown";

  // They all go with the service window, the pop-up's own pop-up included.
  ASSERT_EQ(call("close_crowdworks_browser"), ScriptValue({{"resolved", nullptr}}));
  EXPECT_TRUE(wait_until([&] { return titles_besides_main().empty(); }))
      << "still shown: " << ::testing::PrintToString(titles_besides_main());

  // And leave room for the next service window's.
  ASSERT_EQ(call("open_crowdworks_timesheets", {{"visible", false}}),
            ScriptValue({{"resolved", nullptr}}));
  ASSERT_TRUE(service_page_loaded("/timesheets"));
  EXPECT_EQ(in_service_window(World::Bridge, open_popups_script(4, "again")),
            ScriptValue(first_four));
}

/// The application's own page, as a service page names it.
constexpr const char* APP_PAGE = "dorvale://localhost/index.html";

/// `script` with `appPage` set to the application's own page.
std::string with_app_page(const std::string& script) {
  return "const appPage = " + Json(APP_PAGE).dump() + ";\n" + script;
}

TEST_F(ServiceWindowContentTest, TheApplicationsOwnPagesNeitherLoadNorAreReadOutsideTheMainWindow) {
  ASSERT_NO_FATAL_FAILURE(log_in(false));
  ASSERT_NO_FATAL_FAILURE(open_popup());
  const std::string timesheets = site_->url("/timesheets");
  ASSERT_TRUE(service_window_reaches(timesheets));
  const auto files = client_->eval("main", World::Page,
                                   "return [document.querySelector('script[src]').src,\n"
                                   "        document.querySelector('link[rel=stylesheet]').href];");
  ASSERT_TRUE(files) << files.error().text;
  ASSERT_EQ(files->size(), 2u);
  ASSERT_EQ(files->at(0).get<std::string>().rfind("dorvale://localhost/assets/", 0), 0u);

  // The service page sends its frames there: a frame of its own, its pop-up, a pop-up it opens
  // there and its top frame. (The pop-ups are reached from the bridge's world, where the test
  // keeps them.)
  ASSERT_EQ(in_service_window(World::Page, with_app_page("const frame = "
                                                         "document.createElement('iframe');\n"
                                                         "frame.id = 'app-frame';\n"
                                                         "frame.src = appPage;\n"
                                                         "document.body.append(frame);\n"
                                                         "return true;")),
            true);
  ASSERT_EQ(
      in_service_window(World::Bridge, with_app_page("window.popup.location.href = appPage;\n"
                                                     "window.appPopup = window.open(appPage);\n"
                                                     "return window.appPopup !== null;")),
      true);
  ASSERT_EQ(in_service_window(World::Page,
                              with_app_page("setTimeout(() => { location.href = appPage; }, 0);\n"
                                            "return true;")),
            true);
  // A frame that loads after them shows that the page has gone on; each stayed where it was.
  EXPECT_TRUE(service_window_shows(add_frame_script("/files/notes.txt?after=app"), true));
  EXPECT_TRUE(service_window_shows(
      "const frame = document.getElementById('app-frame').contentDocument;\n"
      "return [location.href, frame ? frame.URL : 'unreadable',\n"
      "        window.popup.location.pathname, window.appPopup.location.href];",
      ScriptValue({timesheets, "about:blank", "/popup/", "about:blank"})));
  EXPECT_TRUE(service_window_reaches(timesheets));
  const auto page = capture_until([](const ScriptValue&) { return true; });
  ASSERT_TRUE(page) << page.error().text;
  EXPECT_EQ(page->at("heading"), "2024年4月の勤怠");
  int app_windows = 0;
  for (const auto& window : shown_windows()) app_windows += window.title == MAIN_WINDOW_TITLE;
  EXPECT_EQ(app_windows, 1);

  // Nor can the page read the application's files: not by a fetch, not as a script or a style
  // sheet of its own.
  EXPECT_EQ(
      in_service_window(
          World::Page,
          with_app_page("const [script, style] = " + files->dump() +
                        ";\n"
                        "const read = (url) => fetch(url).then((response) => response.text())\n"
                        "    .then(() => 'read', () => 'refused');\n"
                        "const load = (element) => new Promise((resolve) => {\n"
                        "  element.onload = () => resolve('loaded');\n"
                        "  element.onerror = () => resolve('refused');\n"
                        "  document.head.append(element);\n"
                        "});\n"
                        "const scriptElement = document.createElement('script');\n"
                        "scriptElement.src = script;\n"
                        "const styleElement = document.createElement('link');\n"
                        "styleElement.rel = 'stylesheet';\n"
                        "styleElement.href = style;\n"
                        "return [await read(appPage), await read(script),\n"
                        "        await load(scriptElement), await load(styleElement)];")),
      ScriptValue({"refused", "refused", "refused", "refused"}));
}

}  // namespace
}  // namespace dorvale::test_support
