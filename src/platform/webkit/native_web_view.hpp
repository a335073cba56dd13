#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "platform/webkit/main_thread.hpp"
#include "platform/window.hpp"

namespace dorvale::platform::webkit {

/// The platform web view as `Window::with_webview` hands it over: valid only during that call,
/// on the main thread.
class WebViewAccess final : public NativeWebView {
 public:
  /// `bridge_world` is the script world of the window's bridge (null: the page's own world).
  WebViewAccess(WebKitWebView* view, const char* bridge_world, std::shared_ptr<MainThread> main);

  /// Serves "Page.captureScreenshot" with {"format":"png"} from a snapshot of the visible
  /// region; any other request completes with an error.
  Result<void> call_devtools_protocol_method(const std::string& method,
                                             const std::string& params_json,
                                             DevToolsCompletion done) override;
  void evaluate_for_result(const std::string& script, bool page_world,
                           EvalCompletion done) override;

 private:
  WebKitWebView* view_;
  const char* bridge_world_;
  std::shared_ptr<MainThread> main_;
};

}  // namespace dorvale::platform::webkit
