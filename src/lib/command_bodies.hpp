#pragma once

// The bodies of the sixteen own commands, with their decoded page arguments and injected
// parameters. The dispatcher decodes the arguments and calls these; each module implements
// its own. Every body answers its JSON value or its own error text.

#include <chrono>
#include <cstdint>
#include <string>

#include "lib/app_settings.hpp"
#include "platform/app_handle.hpp"
#include "platform/json.hpp"
#include "platform/result.hpp"
#include "session/session_state.hpp"
#include "timesheet/scroll_target.hpp"
#include "timesheet/timesheet_capture.hpp"

namespace dorvale {

using platform::AppHandle;
using platform::Json;
using platform::Result;

inline constexpr std::chrono::milliseconds CAPTURE_TIMEOUT{8000};
inline constexpr std::chrono::milliseconds SCROLL_TIMEOUT{8000};
inline constexpr std::chrono::milliseconds SCREENSHOT_TIMEOUT{10000};

// Settings store (src/lib).
Result<Json> load_settings(AppHandle& app);
Result<Json> save_settings(AppHandle& app, const AppSettings& settings);

// File writers (src/lib).
Result<Json> save_report_file(const std::string& folder, const std::string& filename,
                              const std::string& contents, bool overwrite);
Result<Json> save_screenshot_file(const std::string& folder, const std::string& filename,
                                  const std::string& data_url);

// Service window and login state (src/session).
Json get_login_state(SessionState& state);
Result<Json> open_crowdworks_login(AppHandle& app);
Result<Json> open_crowdworks_timesheets(AppHandle& app, bool visible);
Result<Json> show_crowdworks_browser(AppHandle& app);
Result<Json> close_crowdworks_browser(AppHandle& app);

// Timesheet page driver and scroll handshake (src/timesheet).
Result<Json> capture_timesheet_html(AppHandle& app, TimesheetCaptureState& capture,
                                    std::chrono::milliseconds timeout = CAPTURE_TIMEOUT);
Json report_timesheet_html(TimesheetCaptureState& capture, TimesheetCapture page);
Result<Json> select_timesheet_option(AppHandle& app, std::uint8_t select_index,
                                     const std::string& option_value);
Result<Json> click_crowdworks_login(AppHandle& app);
Result<Json> scroll_crowdworks_page(AppHandle& app, ScrollState& scroll, const ScrollTarget& target,
                                    std::chrono::milliseconds timeout = SCROLL_TIMEOUT);
Json report_scroll_complete(ScrollState& scroll, bool found);

// DevTools screenshot (src/screenshot).
Result<Json> capture_crowdworks_screenshot(AppHandle& app,
                                           std::chrono::milliseconds timeout = SCREENSHOT_TIMEOUT);

}  // namespace dorvale
