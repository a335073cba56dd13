#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/app_handle.hpp"
#include "platform/window.hpp"
#include "session/session_state.hpp"

namespace dorvale {

/// Announces the login state to every page; its payload is the state's text.
inline constexpr const char* LOGIN_STATE_EVENT = "crowdworks-login-state";

/// The state that a path of the service tells: the paths beginning with "/jobs" or
/// "/timesheets" are the logged-in pages, those beginning with "/login" the login pages; any
/// other path tells nothing.
std::optional<LoginState> login_state_for_path(std::string_view path);

/// The service window's navigation hook: a navigation to a page of the service's host whose
/// path tells the login state stores that state and announces it, changed or not. Every
/// navigation is allowed.
bool track_login_state(platform::AppHandle& app, const std::string& url);

/// The hook as the window keeps it. It holds the application only weakly: the application owns
/// the window, and the window owns its hook.
platform::NavigationHook make_login_state_hook(std::weak_ptr<platform::AppHandle> app);

}  // namespace dorvale
