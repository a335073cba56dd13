/*
 * Turns the service window's navigations into login-state updates: the hook parses each URL, keeps
 * only the site's host, maps the path to a state, stores it in the session and emits it to the
 * pages.
 */
#include "session/login_tracking.hpp"

#include <utility>

#include "session/service_url.hpp"

namespace dorvale {

std::optional<LoginState> login_state_for_path(std::string_view path) {
  if (path.starts_with("/jobs") || path.starts_with("/timesheets")) return LoginState::LoggedIn;
  if (path.starts_with("/login")) return LoginState::LoggedOut;
  return std::nullopt;
}

bool track_login_state(platform::AppHandle& app, const std::string& url) {
  auto& session = app.state().get<SessionState>();
  const auto parsed = parse_url(url);
  // Unparsable URLs, URLs without a host and other hosts change nothing; returning true still lets
  // the navigation proceed.
  if (!parsed || parsed->host.empty() || parsed->host != session.site().host) return true;
  const auto state = login_state_for_path(parsed->path);
  if (!state) return true;
  session.set(*state);
  // The state is stored whether or not the pages hear about it.
  (void)app.emit(LOGIN_STATE_EVENT, platform::Json(std::string(login_state_text(*state))));
  return true;
}

platform::NavigationHook make_login_state_hook(std::weak_ptr<platform::AppHandle> app) {
  return [app = std::move(app)](const std::string& url) {
    // Once the application is gone, navigations are allowed without tracking.
    if (const auto handle = app.lock()) return track_login_state(*handle, url);
    return true;
  };
}

}  // namespace dorvale
