/*
 * Turns a captured page into a JSON object and dumps it as compact text.
 */
#include "timesheet/timesheet_capture.hpp"

namespace dorvale {

platform::Json timesheet_capture_to_json(const TimesheetCapture& capture) {
  platform::Json object = platform::Json::object();
  object["html"] = capture.html;
  object["selectedValues"] = capture.selected_values;
  return object;
}

// With the replace handler, invalid UTF-8 is replaced during the dump instead of throwing.
std::string serialize_timesheet_capture(const TimesheetCapture& capture) {
  return timesheet_capture_to_json(capture).dump(-1, ' ', false,
                                                 platform::Json::error_handler_t::replace);
}

}  // namespace dorvale
