/*
 * Checks DevTools-shaped screenshot requests and turns a cairo image surface into that method's
 * JSON result. A caller first validates the method and parameters with check_screenshot_request,
 * then encodes the snapshot with encode_png, and finally wraps the PNG bytes with
 * screenshot_result_json, which Base64-encodes them under "data". Each failure comes back as an
 * Error whose text names the method, the parameters or the cairo status.
 */
#include "platform/webkit/screenshot_encoding.hpp"

#include <glib.h>

#include "platform/gobject_ptr.hpp"
#include "platform/json.hpp"
#include "platform/webkit/bridge_protocol.hpp"

namespace dorvale::platform::webkit {
namespace {

// cairo's write callback: the closure is the string handed over by encode_png, and it always
// reports success, so cairo never stops the stream early.
cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

Result<void> check_screenshot_request(std::string_view method, std::string_view params_json) {
  if (method != kCaptureScreenshotMethod) {
    return Error{"unsupported DevTools method: " + std::string(method)};
  }
  // Parsed without exceptions: text that does not parse is not an object, so it is refused below.
  const Json params = Json::parse(params_json, nullptr, false);
  // Exactly one key: {"format":"png"} passes, while {} or {"format":"png","quality":80} is
  // refused.
  const bool png_only = params.is_object() && params.size() == 1 && params.contains("format") &&
                        params["format"] == "png";
  if (!png_only) {
    return Error{"unsupported parameters for " + std::string(method) + ": " +
                 std::string(params_json)};
  }
  return success();
}

Result<std::string> encode_png(cairo_surface_t* surface) {
  // Only image surfaces can be streamed as PNG here; a null or other surface is refused before
  // cairo sees it.
  if (surface == nullptr || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) {
    return Error{"the snapshot is not an image"};
  }
  std::string png;
  const cairo_status_t status = cairo_surface_write_to_png_stream(surface, &append_bytes, &png);
  if (status != CAIRO_STATUS_SUCCESS) {
    return Error{std::string("could not encode the snapshot as PNG: ") +
                 cairo_status_to_string(status)};
  }
  return png;
}

std::string base64_encode(std::string_view bytes) {
  return take_string(g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size()));
}

std::string screenshot_result_json(std::string_view png) {
  Json result = Json::object();
  result["data"] = base64_encode(png);
  return to_json_text(result);
}

}  // namespace dorvale::platform::webkit
