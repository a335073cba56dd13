/*
 * Delivers a screenshot result at most once: take removes the sender under the mutex, so only the
 * first of several concurrent deliveries gets it.
 */
#include "screenshot/screenshot_reply_slot.hpp"

#include <utility>

namespace dorvale {

std::optional<platform::runtime::OneShotSender<ScreenshotResult>> ScreenshotReplySlot::take() {
  std::lock_guard lock(mutex_);
  return std::exchange(sender_, std::nullopt);
}

bool deliver_screenshot_result(ScreenshotReplySlot& slot, ScreenshotResult result) {
  auto sender = slot.take();
  if (!sender) return false;
  return std::move(*sender).send(std::move(result));
}

}  // namespace dorvale
