#pragma once

#include <string>
#include <vector>

#include "platform/json.hpp"
#include "platform/runtime/pending_slot.hpp"

namespace dorvale {

/// The captured service page: its whole HTML and the value of every select, in document order.
struct TimesheetCapture {
  std::string html;
  std::vector<std::string> selected_values;
};

/// The capture as a JSON object: `html` first, `selectedValues` second.
platform::Json timesheet_capture_to_json(const TimesheetCapture& capture);

/// The capture as compact JSON text (no spaces, no line breaks).
std::string serialize_timesheet_capture(const TimesheetCapture& capture);

/// The pending reply slot of the capture handshake.
struct TimesheetCaptureState : platform::runtime::PendingSlot<TimesheetCapture> {};

}  // namespace dorvale
