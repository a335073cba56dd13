#pragma once

#include <string>
#include <vector>

#include "platform/runtime/pending_slot.hpp"

namespace dorvale {

/// The captured service page: its whole HTML and the value of every select, in document order.
struct TimesheetCapture {
  std::string html;
  std::vector<std::string> selected_values;
};

/// The pending reply slot of the capture handshake.
struct TimesheetCaptureState : platform::runtime::PendingSlot<TimesheetCapture> {};

}  // namespace dorvale
