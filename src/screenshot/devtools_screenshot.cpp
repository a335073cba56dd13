/*
 * Captures the browser window's web view through a DevTools-protocol call and returns the image as
 * a data URL in JSON. capture_crowdworks_screenshot finds the window and posts
 * request_devtools_screenshot to the main thread through with_webview. It then blocks on a
 * one-shot channel until its deadline. The call's completion, or its failure to start, delivers
 * into a shared ScreenshotReplySlot that holds the channel's sender. extract_screenshot_data then
 * pulls the image text out of the reply.
 */
#include "screenshot/devtools_screenshot.hpp"

#include <string>
#include <utility>

#include "lib/command_bodies.hpp"
#include "session/browser_window.hpp"

namespace dorvale {
namespace {

// The parser's description of a fault, without its exception id ("[json.exception...] ").
std::string parse_fault(const std::string& what) {
  // For example, "[json.exception.parse_error.101] syntax error" becomes "syntax error". Text
  // without a leading bracket, or without "] ", is kept whole.
  if (what.starts_with("[")) {
    if (const auto end = what.find("] "); end != std::string::npos) return what.substr(end + 2);
  }
  return what;
}

}  // namespace

void request_devtools_screenshot(platform::NativeWebView& webview, const std::string& method,
                                 const std::string& params,
                                 std::shared_ptr<ScreenshotReplySlot> slot) {
  // The completion keeps its own reference to slot, so the slot lives until the engine answers,
  // however long that takes.
  auto started = webview.call_devtools_protocol_method(
      method, params, [slot](std::optional<std::string> error, std::string result_json) {
        on_devtools_screenshot_completed(*slot, error, std::move(result_json));
      });
  // A call that could not start never runs its completion, so its error is delivered here instead;
  // the outcome of the delivery is ignored, as on the completion path.
  if (!started) (void)deliver_screenshot_result(*slot, started.error());
}

void on_devtools_screenshot_completed(ScreenshotReplySlot& slot,
                                      const std::optional<std::string>& error,
                                      std::string result_json) {
  if (error) {
    (void)deliver_screenshot_result(slot, platform::Error{*error});
    return;
  }
  (void)deliver_screenshot_result(slot, std::move(result_json));
}

platform::Result<std::string> extract_screenshot_data(const std::string& result_json) {
  Json result;
  try {
    result = Json::parse(result_json);
  } catch (const Json::exception& fault) {
    // Not only syntax: a number beyond the range of a double is refused too.
    return platform::Error{"could not read the screenshot response: " + parse_fault(fault.what())};
  }
  const auto no_data = platform::Error{"the screenshot response carried no image data"};
  // Any shape other than an object whose "data" member is a non-empty string is reported as
  // carrying no image, e.g. an array, {"data":""} or {"data":5}.
  if (!result.is_object()) return no_data;
  const auto data = result.find("data");
  if (data == result.end() || !data->is_string()) return no_data;
  auto text = data->get<std::string>();
  if (text.empty()) return no_data;
  return text;
}

Result<Json> capture_crowdworks_screenshot(AppHandle& app, std::chrono::milliseconds timeout) {
  using platform::runtime::RecvStatus;
  const auto window = find_browser_window(app);
  if (!window) return window.error();

  auto [sender, receiver] = platform::runtime::make_oneshot<ScreenshotResult>();
  // The command holds the slot for its whole wait, so the channel stays open until the first
  // delivery or the deadline, even when the request itself is dropped unrun.
  const auto slot = std::make_shared<ScreenshotReplySlot>(std::move(sender));
  auto requested = (*window)->with_webview([slot](platform::NativeWebView& webview) {
    request_devtools_screenshot(webview, std::string(SCREENSHOT_METHOD),
                                std::string(SCREENSHOT_PARAMS), slot);
  });
  if (!requested) return requested.error();

  // The deadline counts from after the request was posted, so the time spent finding the window is
  // not part of the timeout.
  auto received = receiver.wait_until(std::chrono::steady_clock::now() + timeout);
  switch (received.status) {
    case RecvStatus::TimedOut:
      return platform::Error{"timed out waiting for the CrowdWorks window to be captured"};
    case RecvStatus::Closed:
      return platform::Error{"the screenshot channel closed unexpectedly"};
    case RecvStatus::Value:
      break;
  }
  const auto& result = *received.value;
  if (!result) return result.error();
  const auto data = extract_screenshot_data(*result);
  if (!data) return data.error();
  std::string data_url;
  // Reserving the final size lets the two appends fill the string without reallocating.
  data_url.reserve(PNG_DATA_URL_PREFIX.size() + data->size());
  data_url.append(PNG_DATA_URL_PREFIX).append(*data);
  return Json(std::move(data_url));
}

}  // namespace dorvale
