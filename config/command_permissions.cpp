/*
 * Builds the command permission table. `app_permission_manifest` lists one allow permission per
 * own command, and `main_window_service_commands` lists framework and plugin operations.
 * `resolved_grants` turns both lists into a map from each command name to the grants that may call
 * it. Most own commands and every listed service command are granted to the main window's local
 * pages. The two report commands are granted to the service window instead, both for remote pages
 * matching the service site's pattern and for local pages.
 */
#include "config/command_permissions.hpp"

#include <utility>

#include "config/app_config.hpp"

namespace dorvale {
namespace {

// Label that the grants for the two report commands name; it differs from the main window's label.
constexpr const char* SERVICE_WINDOW_LABEL = "crowdworks-browser";

// Only these two commands are granted to the service window; all other own commands stay with the
// main window.
bool called_from_service_pages(const std::string& command) {
  return command == "report_timesheet_html" || command == "report_scroll_complete";
}

platform::PermissionGrant local_grant(const char* window) {
  return {.context = platform::PermissionGrant::Context::Local,
          .url_pattern = {},
          .windows = {window},
          .webviews = {}};
}

platform::PermissionGrant remote_grant(const char* window, std::string url_pattern) {
  return {.context = platform::PermissionGrant::Context::Remote,
          .url_pattern = std::move(url_pattern),
          .windows = {window},
          .webviews = {}};
}

}  // namespace

PermissionManifest app_permission_manifest() {
  // Each permission allows exactly one command and is named after it with an "allow-" prefix.
  const auto allow = [](const char* identifier, const char* command) {
    return Permission{.identifier = identifier, .commands = {command}};
  };
  return {
      .key = "__app-acl__",
      .permissions =
          {
              allow("allow-capture-crowdworks-screenshot", "capture_crowdworks_screenshot"),
              allow("allow-capture-timesheet-html", "capture_timesheet_html"),
              allow("allow-click-crowdworks-login", "click_crowdworks_login"),
              allow("allow-close-crowdworks-browser", "close_crowdworks_browser"),
              allow("allow-get-login-state", "get_login_state"),
              allow("allow-load-settings", "load_settings"),
              allow("allow-open-crowdworks-login", "open_crowdworks_login"),
              allow("allow-open-crowdworks-timesheets", "open_crowdworks_timesheets"),
              allow("allow-report-scroll-complete", "report_scroll_complete"),
              allow("allow-report-timesheet-html", "report_timesheet_html"),
              allow("allow-save-report-file", "save_report_file"),
              allow("allow-save-screenshot-file", "save_screenshot_file"),
              allow("allow-save-settings", "save_settings"),
              allow("allow-scroll-crowdworks-page", "scroll_crowdworks_page"),
              allow("allow-select-timesheet-option", "select_timesheet_option"),
              allow("allow-show-crowdworks-browser", "show_crowdworks_browser"),
          },
  };
}

std::vector<std::string> main_window_service_commands() {
  return {
      "plugin:app|version",
      "plugin:event|listen",
      "plugin:event|unlisten",
      "plugin:window|close",
      // The page keeps its window in answer to a close request.
      "plugin:window|decline_close",
      "plugin:window|destroy",
      "plugin:clipboard|write_text",
      "plugin:dialog|open",
      "plugin:opener|open_url",
      "plugin:process|restart",
      "plugin:updater|check",
      "plugin:updater|download_and_install",
  };
}

std::map<std::string, std::vector<platform::PermissionGrant>> resolved_grants(
    const ServiceSite& site) {
  std::map<std::string, std::vector<platform::PermissionGrant>> grants;
  for (const auto& permission : app_permission_manifest().permissions) {
    for (const auto& command : permission.commands) {
      // operator[] creates an empty entry the first time, so a command reached more than once
      // collects grants instead of replacing them.
      auto& entry = grants[command];
      if (called_from_service_pages(command)) {
        // The remote grant is pushed before the local one; the pattern is computed again from the
        // site for each such command.
        entry.push_back(remote_grant(SERVICE_WINDOW_LABEL, service_site_pattern(site)));
        entry.push_back(local_grant(SERVICE_WINDOW_LABEL));
      } else {
        entry.push_back(local_grant(MAIN_WINDOW_LABEL));
      }
    }
  }
  // Appended after the manifest's grants, so a service command that also appeared in the manifest
  // would hold both entries.
  for (const auto& command : main_window_service_commands()) {
    grants[command].push_back(local_grant(MAIN_WINDOW_LABEL));
  }
  return grants;
}

}  // namespace dorvale
