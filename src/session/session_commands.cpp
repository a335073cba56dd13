// The service window's and the login state's commands.
#include "lib/command_bodies.hpp"
#include "session/browser_window.hpp"

namespace dorvale {
namespace {

// Maps a void outcome to a command reply: a failure passes through, success becomes JSON null.
Result<Json> null_or_error(const Result<void>& outcome) {
  if (!outcome) return outcome.error();
  return Json(nullptr);
}

}  // namespace

Json get_login_state(SessionState& state) { return std::string(login_state_text(state.get())); }

Result<Json> open_crowdworks_login(AppHandle& app) {
  return null_or_error(open_browser_window(app, LOGIN_PAGE_PATH, true));
}

// Unlike the login command, visible may be false, which loads the page in a hidden window.
Result<Json> open_crowdworks_timesheets(AppHandle& app, bool visible) {
  return null_or_error(open_browser_window(app, TIMESHEETS_PAGE_PATH, visible));
}

Result<Json> show_crowdworks_browser(AppHandle& app) {
  return null_or_error(show_browser_window(app));
}

// Closing with no window open still answers null, not an error.
Result<Json> close_crowdworks_browser(AppHandle& app) {
  return null_or_error(close_browser_window(app));
}

}  // namespace dorvale
