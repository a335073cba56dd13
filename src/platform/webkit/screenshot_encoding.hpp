#pragma once

#include <cairo.h>

#include <string>
#include <string_view>

#include "platform/result.hpp"

// The pure half of the DevTools-shaped screenshot call: which requests it serves and how a
// snapshot becomes the method's JSON result.
namespace dorvale::platform::webkit {

inline constexpr std::string_view kCaptureScreenshotMethod = "Page.captureScreenshot";

/// Success only for "Page.captureScreenshot" with the parameters {"format":"png"}.
Result<void> check_screenshot_request(std::string_view method, std::string_view params_json);

/// The PNG file bytes of an image surface.
Result<std::string> encode_png(cairo_surface_t* surface);

/// Standard Base64 (with padding).
std::string base64_encode(std::string_view bytes);

/// The method's result: {"data":"<Base64 of the PNG>"}.
std::string screenshot_result_json(std::string_view png);

}  // namespace dorvale::platform::webkit
