#pragma once

#include <string_view>

#include "platform/app_handle.hpp"
#include "platform/result.hpp"
#include "platform/window.hpp"

namespace dorvale {

/// The service window: the service's pages in a web-view window of their own.
inline constexpr const char* BROWSER_WINDOW_LABEL = "crowdworks-browser";
inline constexpr const char* BROWSER_WINDOW_TITLE = "CrowdWorks ログイン";
inline constexpr int BROWSER_WINDOW_WIDTH = 1440;
inline constexpr int BROWSER_WINDOW_HEIGHT = 720;

/// The service's pages that the window opens, appended to the site's base URL.
inline constexpr std::string_view LOGIN_PAGE_PATH = "/login/";
inline constexpr std::string_view TIMESHEETS_PAGE_PATH = "/timesheets";

inline constexpr const char* BROWSER_WINDOW_NOT_OPEN = "CrowdWorks browser window is not open";

/// The service window, or the "not open" failure. Commands that act on the service page call
/// this after their argument checks and before anything else.
platform::Result<platform::WindowPtr> find_browser_window(platform::AppHandle& app);

/// Shows the service page at `path` of the site: navigates the window when it is open (then
/// shows and focuses it, or hides it), else builds it, visible or hidden.
platform::Result<void> open_browser_window(platform::AppHandle& app, std::string_view path,
                                           bool show);

/// Shows and focuses the window; without a window nothing happens.
platform::Result<void> show_browser_window(platform::AppHandle& app);

/// Asks the window to close; without a window nothing happens.
platform::Result<void> close_browser_window(platform::AppHandle& app);

}  // namespace dorvale
