// The scroll handshake: the scroll command and the page's answer.
#include <utility>

#include "lib/command_bodies.hpp"
#include "session/browser_window.hpp"
#include "timesheet/page_handshake.hpp"
#include "timesheet/scroll_script.hpp"

namespace dorvale {
namespace {

constexpr HandshakeTexts SCROLL_TEXTS{
    "scroll channel closed unexpectedly",
    "timed out waiting for the CrowdWorks page to finish scrolling"};

}  // namespace

Result<Json> scroll_crowdworks_page(AppHandle& app, ScrollState& scroll, const ScrollTarget& target,
                                    std::chrono::milliseconds timeout) {
  if (const auto* row = std::get_if<ScrollDailyRow>(&target)) {
    if (auto valid = validate_month_day(row->month_day); !valid) return valid.error();
  }
  const auto window = find_browser_window(app);
  if (!window) return window.error();
  const auto found = run_page_handshake<bool>(**window, scroll, build_scroll_script(target),
                                              timeout, SCROLL_TEXTS);
  if (!found) return found.error();
  return Json(*found);
}

Json report_scroll_complete(ScrollState& scroll, bool found) {
  // An answer that nobody waits for any more is dropped without a word.
  if (auto sender = scroll.take_pending()) (void)std::move(*sender).send(found);
  return nullptr;
}

}  // namespace dorvale
