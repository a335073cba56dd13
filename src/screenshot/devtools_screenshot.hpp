#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/result.hpp"
#include "platform/window.hpp"
#include "screenshot/screenshot_reply_slot.hpp"

namespace dorvale {

/// The DevTools call that captures the visible area of the page as PNG.
inline constexpr std::string_view SCREENSHOT_METHOD = "Page.captureScreenshot";
inline constexpr std::string_view SCREENSHOT_PARAMS = R"({"format":"png"})";
inline constexpr std::string_view PNG_DATA_URL_PREFIX = "data:image/png;base64,";

/// Starts the DevTools call on the web view (main thread); a call that cannot be started is
/// delivered as its failure text. The completion takes over the reference to the slot.
void request_devtools_screenshot(platform::NativeWebView& webview, const std::string& method,
                                 const std::string& params,
                                 std::shared_ptr<ScreenshotReplySlot> slot);

/// The DevTools completion: a failure delivers its text, otherwise the result's JSON text.
void on_devtools_screenshot_completed(ScreenshotReplySlot& slot,
                                      const std::optional<std::string>& error,
                                      std::string result_json);

/// The non-empty string member "data" of the DevTools result, or the failure text.
platform::Result<std::string> extract_screenshot_data(const std::string& result_json);

}  // namespace dorvale
