#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "platform/result.hpp"
#include "platform/runtime/oneshot.hpp"

namespace dorvale {

/// One screenshot call's outcome: the DevTools method's result as JSON text, or a failure text.
using ScreenshotResult = platform::Result<std::string>;

/// The reply slot of one screenshot request, shared by the waiting command, the request on the
/// main thread and the DevTools completion. It is created holding the sender; the first
/// delivery takes it, later ones find the slot empty.
class ScreenshotReplySlot {
 public:
  explicit ScreenshotReplySlot(platform::runtime::OneShotSender<ScreenshotResult> sender)
      : sender_(std::move(sender)) {}

  /// Removes and returns the sender; none after the first call.
  std::optional<platform::runtime::OneShotSender<ScreenshotResult>> take();

 private:
  std::mutex mutex_;
  std::optional<platform::runtime::OneShotSender<ScreenshotResult>> sender_;
};

/// Hands a result to the waiting command if it is the first delivery for the request. Answers
/// whether the command received it: a later delivery, or one after the command has ended, is
/// dropped.
bool deliver_screenshot_result(ScreenshotReplySlot& slot, ScreenshotResult result);

}  // namespace dorvale
