// The commands that act on the service page: the capture handshake, the select and the click.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "lib/command_bodies.hpp"
#include "session/browser_window.hpp"
#include "timesheet/page_handshake.hpp"
#include "timesheet/page_scripts.hpp"

namespace dorvale {
namespace {

constexpr HandshakeTexts CAPTURE_TEXTS{"capture channel closed unexpectedly",
                                       "timed out waiting for the CrowdWorks page to respond"};

/// Begins the error of a capture whose page failed to load; the front end knows it by that.
constexpr std::string_view PAGE_LOAD_FAILED = "the CrowdWorks page failed to load: ";

}  // namespace

Result<Json> capture_timesheet_html(AppHandle& app, TimesheetCaptureState& capture,
                                    std::chrono::milliseconds timeout) {
  const auto window = find_browser_window(app);
  if (!window) return window.error();
  // The engine's error page in place of the service's never answers: a failed load ends the
  // capture at once, not at its deadline.
  const auto page_failed = [&service = **window]() -> std::optional<platform::Error> {
    auto failure = service.load_failure();
    if (!failure) return std::nullopt;
    return platform::Error{std::string(PAGE_LOAD_FAILED) + *failure};
  };
  const auto page = run_page_handshake<TimesheetCapture>(
      **window, capture, std::string(CAPTURE_SCRIPT), timeout, CAPTURE_TEXTS, page_failed);
  if (!page) return page.error();
  return timesheet_capture_to_json(*page);
}

Json report_timesheet_html(TimesheetCaptureState& capture, TimesheetCapture page) {
  // An answer that nobody waits for any more is dropped without a word.
  if (auto sender = capture.take_pending()) (void)std::move(*sender).send(std::move(page));
  return nullptr;
}

Result<Json> select_timesheet_option(AppHandle& app, std::uint8_t select_index,
                                     const std::string& option_value) {
  if (select_index > 1) {
    return platform::Error{"select_index must be 0 (contract) or 1 (year-month)"};
  }
  const auto window = find_browser_window(app);
  if (!window) return window.error();
  if (auto evaluated = (*window)->eval(build_select_script(select_index, option_value));
      !evaluated) {
    return evaluated.error();
  }
  return Json(nullptr);
}

Result<Json> click_crowdworks_login(AppHandle& app) {
  const auto window = find_browser_window(app);
  if (!window) return window.error();
  if (auto evaluated = (*window)->eval(build_click_script()); !evaluated) return evaluated.error();
  return Json(nullptr);
}

}  // namespace dorvale
