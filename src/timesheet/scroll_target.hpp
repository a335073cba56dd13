#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "platform/json.hpp"
#include "platform/result.hpp"
#include "platform/runtime/pending_slot.hpp"

namespace dorvale {

struct ScrollTop {};
struct ScrollDailyRow {
  std::string month_day;
};
/// Where to scroll the service page.
using ScrollTarget = std::variant<ScrollTop, ScrollDailyRow>;

/// Reads a `ScrollTarget` (object or array form); the error is the reader's detail text.
platform::Result<ScrollTarget> scroll_target_from_json(const platform::Json& value);

/// A day as month/day: exactly one "/" with one or two ASCII digits on each side. Nothing else
/// is checked (no trimming, no range; leading zeros pass).
platform::Result<void> validate_month_day(std::string_view month_day);

/// The pending reply slot of the scroll handshake; carries the found flag.
struct ScrollState : platform::runtime::PendingSlot<bool> {};

}  // namespace dorvale
