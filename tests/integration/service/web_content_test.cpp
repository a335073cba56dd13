// What the service's pages can and cannot do through the service window: they download
// nothing, their frames tell no login state, and the windows they open are plain pop-ups.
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
  /// The pop-up window with the imitation site's pop-up page, when one is shown.
  std::optional<TopLevelWindow> shown_popup() {
    const auto windows = top_level_windows();
    if (!windows) return std::nullopt;
    for (const auto& window : windows.value()) {
      if (window.viewable && window.pid == host_->pid() &&
          window.title == "ポップアップ (imitation)") {
        return window;
      }
    }
    return std::nullopt;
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

}  // namespace
}  // namespace dorvale::test_support
