/*
 * Looks up the service window by its fixed label for each operation, so every function acts on
 * whichever window carries that label now. Opening builds the URL from the session site's base URL
 * plus a path, then navigates and reuses an open window or creates one whose navigation hook keeps
 * the session's login state current. Show and close treat a missing window as success.
 */
#include "session/browser_window.hpp"

#include <string>
#include <utility>

#include "session/login_tracking.hpp"
#include "session/service_url.hpp"
#include "session/session_state.hpp"

namespace dorvale {

using platform::Error;
using platform::Result;
using platform::WindowPtr;

Result<WindowPtr> find_browser_window(platform::AppHandle& app) {
  auto window = app.get_window(BROWSER_WINDOW_LABEL);
  if (!window) return Error{BROWSER_WINDOW_NOT_OPEN};
  return window;
}

Result<void> open_browser_window(platform::AppHandle& app, std::string_view path, bool show) {
  const auto& site = app.state().get<SessionState>().site();
  const auto url = parse_url(site.base_url + std::string(path));
  if (!url) return url.error();

  if (const auto window = app.get_window(BROWSER_WINDOW_LABEL)) {
    if (auto navigated = window->navigate(url->text); !navigated) return navigated;
    // A hidden request ends after navigating, hiding the window without focusing it.
    if (!show) return window->hide();
    if (auto shown = window->show(); !shown) return shown;
    return window->set_focus();
  }

  platform::WindowSpec spec;
  spec.label = BROWSER_WINDOW_LABEL;
  spec.url = platform::WindowUrl::external(url->text);
  spec.title = BROWSER_WINDOW_TITLE;
  spec.width = BROWSER_WINDOW_WIDTH;
  spec.height = BROWSER_WINDOW_HEIGHT;
  spec.visible = show;
  spec.on_navigation = make_login_state_hook(app.weak_from_this());
  auto created = app.create_window(std::move(spec));
  if (!created) return created.error();
  return platform::success();
}

Result<void> show_browser_window(platform::AppHandle& app) {
  const auto window = app.get_window(BROWSER_WINDOW_LABEL);
  if (!window) return platform::success();
  if (auto shown = window->show(); !shown) return shown;
  return window->set_focus();
}

Result<void> close_browser_window(platform::AppHandle& app) {
  const auto window = app.get_window(BROWSER_WINDOW_LABEL);
  if (!window) return platform::success();
  return window->close();
}

}  // namespace dorvale
