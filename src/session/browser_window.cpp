#include "lib/command_bodies.hpp"

// Placeholder bodies until the service window lands.
namespace dorvale {

Json get_login_state(SessionState& state) { return std::string(login_state_text(state.get())); }
Result<Json> open_crowdworks_login(AppHandle&) { return platform::Error{"not implemented"}; }
Result<Json> open_crowdworks_timesheets(AppHandle&, bool) {
  return platform::Error{"not implemented"};
}
Result<Json> show_crowdworks_browser(AppHandle&) { return platform::Error{"not implemented"}; }
Result<Json> close_crowdworks_browser(AppHandle&) { return platform::Error{"not implemented"}; }

}  // namespace dorvale
