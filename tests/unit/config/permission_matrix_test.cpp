/*
 * Checks the product's PermissionModel cell by cell. Every command in the matrix is tried from the
 * main window and from the service window on nine kinds of page: local, the service site in
 * several URL forms, another host and two deceptive hosts. Each answer must match the cells that
 * the row allows. Further tests cover window labels, a site given at launch and the app permission
 * manifest.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "config/app_context.hpp"
#include "config/command_permissions.hpp"
#include "platform/permissions.hpp"

using dorvale::ServiceSite;
using dorvale::platform::PageOrigin;
using dorvale::platform::PermissionModel;

namespace {

enum class Page {
  Local,
  ServiceHttps,
  ServiceHttpsDeep,
  ServiceStrayPercent,
  ServiceHttp,
  ServiceOtherPort,
  OtherHost,
  LookalikeHost,
  UserinfoHost,
};
constexpr Page kPages[] = {
    Page::Local,       Page::ServiceHttps,     Page::ServiceHttpsDeep, Page::ServiceStrayPercent,
    Page::ServiceHttp, Page::ServiceOtherPort, Page::OtherHost,        Page::LookalikeHost,
    Page::UserinfoHost};
enum class Caller { Main, ServiceWindow };

struct Cell {
  Caller caller;
  Page page;
  // The defaulted ordering lets Cell be a std::set element.
  friend auto operator<=>(const Cell&, const Cell&) = default;
};

PageOrigin origin_of(Page page) {
  switch (page) {
    case Page::Local:
      return {.local = true, .url = "dorvale://localhost/index.html"};
    case Page::ServiceHttps:
      return {.local = false, .url = "https://crowdworks.jp/"};
    case Page::ServiceHttpsDeep:
      return {.local = false, .url = "https://crowdworks.jp/login/?return_to=%2Ftimesheets#x"};
    case Page::ServiceStrayPercent:
      // A '%' with no hex digits after it; the service window is still allowed on this page.
      return {.local = false, .url = "https://crowdworks.jp/login/?rate=100%#50%"};
    case Page::ServiceHttp:
      return {.local = false, .url = "http://crowdworks.jp/timesheets"};
    case Page::ServiceOtherPort:
      return {.local = false, .url = "https://crowdworks.jp:8443/timesheets"};
    case Page::OtherHost:
      return {.local = false, .url = "https://accounts.example.com/signin"};
    case Page::LookalikeHost:
      // The site's host name is only the start of another host name.
      return {.local = false, .url = "https://crowdworks.jp.evil.example/timesheets"};
    case Page::UserinfoHost:
      // The site's host name sits in the user-info part; the real host is the one after the '@'.
      return {.local = false, .url = "https://crowdworks.jp@evil.example/timesheets"};
  }
  // Reached only for a value outside the listed enumerators.
  return {};
}

const char* label_of(Caller caller) {
  // The matrix test passes this label as both the window label and the webview label.
  return caller == Caller::Main ? "main" : "crowdworks-browser";
}

const std::set<Cell> kMainLocalOnly = {{Caller::Main, Page::Local}};
// The service window may report from the local page and from https pages of the site on the
// default port; plain http, another port and every other host are refused.
const std::set<Cell> kServiceWindowReports = {{Caller::ServiceWindow, Page::Local},
                                              {Caller::ServiceWindow, Page::ServiceHttps},
                                              {Caller::ServiceWindow, Page::ServiceHttpsDeep},
                                              {Caller::ServiceWindow, Page::ServiceStrayPercent}};
const std::set<Cell> kNowhere = {};

struct CommandRow {
  std::string command;
  std::set<Cell> allowed;
};

// 42 rows: 14 app commands and 12 plugin operations for the main window, 2 report commands for the
// service window, and 14 names granted nowhere.
std::vector<CommandRow> matrix() {
  std::vector<CommandRow> rows;
  for (const char* command :
       {"capture_crowdworks_screenshot", "capture_timesheet_html", "click_crowdworks_login",
        "close_crowdworks_browser", "get_login_state", "load_settings", "open_crowdworks_login",
        "open_crowdworks_timesheets", "save_report_file", "save_screenshot_file", "save_settings",
        "scroll_crowdworks_page", "select_timesheet_option", "show_crowdworks_browser"}) {
    rows.push_back({command, kMainLocalOnly});
  }
  for (const char* command : {"report_timesheet_html", "report_scroll_complete"}) {
    rows.push_back({command, kServiceWindowReports});
  }
  for (const char* command :
       {"plugin:app|version", "plugin:event|listen", "plugin:event|unlisten", "plugin:window|close",
        "plugin:window|decline_close", "plugin:window|destroy", "plugin:clipboard|write_text",
        "plugin:dialog|open", "plugin:opener|open_url", "plugin:process|restart",
        "plugin:updater|check", "plugin:updater|download_and_install"}) {
    rows.push_back({command, kMainLocalOnly});
  }
  // Operations the front end never calls, and names that are no command at all.
  for (const char* command :
       {"plugin:window|create", "plugin:webview|create_webview_window", "plugin:process|exit",
        "plugin:app|name", "plugin:event|emit", "plugin:opener|reveal_item_in_dir",
        "plugin:updater|download", "plugin:updater|install", "plugin:clipboard|read_text",
        "plugin:window|set_title", "Save_settings", "save_settings ", "delete_everything", ""}) {
    rows.push_back({command, kNowhere});
  }
  return rows;
}

PermissionModel product_model() {
  auto context = dorvale::build_app_context(
      {}, {}, {.rgba = std::vector<std::uint8_t>(4, 0), .width = 1, .height = 1}, ServiceSite{});
  EXPECT_TRUE(context.ok());
  // EXPECT_TRUE has already recorded a failed build; the default model only lets the caller carry
  // on instead of stopping.
  return context.ok() ? std::move(context).value().permissions : PermissionModel{};
}

TEST(PermissionMatrix, EveryCommandFromEveryWindowAndPage) {
  const PermissionModel model = product_model();
  for (const auto& row : matrix()) {
    for (const Caller caller : {Caller::Main, Caller::ServiceWindow}) {
      for (const Page page : kPages) {
        const PageOrigin origin = origin_of(page);
        const bool expected = row.allowed.contains(Cell{caller, page});
        // 42 rows × 2 callers × 9 pages = 756 checks, and each failure names the command, the
        // caller and the URL.
        EXPECT_EQ(model.allows(row.command, label_of(caller), label_of(caller), origin), expected)
            << "command \"" << row.command << "\" from " << label_of(caller) << " at "
            << origin.url;
      }
    }
  }
}

TEST(PermissionMatrix, GrantsGoByWindowLabelNotByWebViewLabel) {
  const PermissionModel model = product_model();
  const PageOrigin local{.local = true, .url = "dorvale://localhost/index.html"};
  // The window label settings-popup with the webview label main is refused, and main-2 is refused
  // too, so only an exact window label grants anything.
  EXPECT_FALSE(model.allows("save_settings", "settings-popup", "main", local));
  EXPECT_FALSE(model.allows("report_scroll_complete", "other", "crowdworks-browser",
                            origin_of(Page::ServiceHttps)));
  EXPECT_FALSE(model.allows("save_settings", "main-2", "main-2", local));
}

TEST(PermissionMatrix, ServiceWindowGrantsFollowTheConfiguredSite) {
  const ServiceSite imitation{.base_url = "http://127.0.0.1:8123", .host = "127.0.0.1"};
  // Grants are resolved from a site given directly, here a loopback address on plain http with a
  // port.
  const PermissionModel model(dorvale::resolved_grants(imitation));
  const auto allowed = [&](const char* url) {
    return model.allows("report_timesheet_html", "crowdworks-browser", "crowdworks-browser",
                        {.local = false, .url = url});
  };
  // The site's own scheme and port are allowed, even with a stray '%' in the query; port 8124 and
  // the default site are not.
  EXPECT_TRUE(allowed("http://127.0.0.1:8123/timesheets"));
  EXPECT_TRUE(allowed("http://127.0.0.1:8123/timesheets?rate=100%"));
  EXPECT_FALSE(allowed("http://127.0.0.1:8124/timesheets"));
  EXPECT_FALSE(allowed("https://crowdworks.jp/timesheets"));
}

TEST(AppPermissionManifest, NamesEachPermissionAfterItsOneCommand) {
  const auto manifest = dorvale::app_permission_manifest();
  EXPECT_EQ(manifest.key, "__app-acl__");
  // Sixteen permissions, one for each app command the matrix grants: the 14 main-window commands
  // plus the 2 report commands.
  ASSERT_EQ(manifest.permissions.size(), 16u);
  std::set<std::string> commands;
  for (const auto& permission : manifest.permissions) {
    ASSERT_EQ(permission.commands.size(), 1u) << permission.identifier;
    std::string kebab = permission.commands.front();
    // Underscores become hyphens, so save_settings gives allow-save-settings.
    for (char& c : kebab) c = c == '_' ? '-' : c;
    EXPECT_EQ(permission.identifier, "allow-" + kebab);
    commands.insert(permission.commands.front());
  }
  // Sixteen distinct commands across sixteen permissions means no command has two permissions.
  EXPECT_EQ(commands.size(), 16u);
}

}  // namespace
