#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "platform/window.hpp"

namespace dorvale::platform::webkit {

class WebWindow;

/// The platform web view as `Window::with_webview` hands it over: valid only during that call,
/// on the main thread.
class WebViewAccess final : public NativeWebView {
 public:
  explicit WebViewAccess(WebWindow& window) : window_(window) {}

  /// Serves "Page.captureScreenshot" with {"format":"png"} from a snapshot of the visible
  /// region; any other request completes with an error.
  Result<void> call_devtools_protocol_method(const std::string& method,
                                             const std::string& params_json,
                                             DevToolsCompletion done) override;
  void evaluate_for_result(const std::string& script, bool page_world,
                           EvalCompletion done) override;

 private:
  WebWindow& window_;
};

}  // namespace dorvale::platform::webkit
