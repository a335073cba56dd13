#include "lib/command_bodies.hpp"

// Placeholder bodies until the page driver lands.
namespace dorvale {

platform::Result<ScrollTarget> scroll_target_from_json(const platform::Json&) {
  return platform::Error{"not implemented"};
}
Result<Json> capture_timesheet_html(AppHandle&, TimesheetCaptureState&, std::chrono::milliseconds) {
  return platform::Error{"not implemented"};
}
Json report_timesheet_html(TimesheetCaptureState&, TimesheetCapture) { return nullptr; }
Result<Json> select_timesheet_option(AppHandle&, std::uint8_t, const std::string&) {
  return platform::Error{"not implemented"};
}
Result<Json> click_crowdworks_login(AppHandle&) { return platform::Error{"not implemented"}; }
Result<Json> scroll_crowdworks_page(AppHandle&, ScrollState&, const ScrollTarget&,
                                    std::chrono::milliseconds) {
  return platform::Error{"not implemented"};
}
Json report_scroll_complete(ScrollState&, bool) { return nullptr; }

}  // namespace dorvale
