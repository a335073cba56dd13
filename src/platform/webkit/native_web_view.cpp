#include "platform/webkit/native_web_view.hpp"

#include <utility>

#include "platform/webkit/gobject_ptr.hpp"
#include "platform/webkit/screenshot_encoding.hpp"

namespace dorvale::platform::webkit {
namespace {

void snapshot_done(GObject* source, GAsyncResult* result, gpointer user_data) {
  const auto done = reclaim<NativeWebView::DevToolsCompletion>(user_data);
  GError* raw_error = nullptr;
  const CairoSurfacePtr surface(
      webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &raw_error));
  const GErrorPtr error(raw_error);
  if (!surface) {
    (*done)(error ? std::string(error->message) : std::string("the snapshot failed"), "");
    return;
  }
  auto png = encode_png(surface.get());
  if (!png) {
    (*done)(png.error().text, "");
    return;
  }
  (*done)(std::nullopt, screenshot_result_json(*png));
}

void evaluation_done(GObject* source, GAsyncResult* result, gpointer user_data) {
  const auto done = reclaim<NativeWebView::EvalCompletion>(user_data);
  GError* raw_error = nullptr;
  const auto value = adopt(webkit_web_view_call_async_javascript_function_finish(
      WEBKIT_WEB_VIEW(source), result, &raw_error));
  const GErrorPtr error(raw_error);
  if (!value) {
    (*done)(Error{error ? std::string(error->message) : std::string("the script failed")});
    return;
  }
  if (jsc_value_is_undefined(value.get())) {
    (*done)(std::string("null"));
    return;
  }
  std::string json = take_string(jsc_value_to_json(value.get(), 0));
  (*done)(json.empty() ? std::string("null") : std::move(json));
}

}  // namespace

WebViewAccess::WebViewAccess(WebKitWebView* view, const char* bridge_world,
                             std::shared_ptr<MainThread> main)
    : view_(view), bridge_world_(bridge_world), main_(std::move(main)) {}

Result<void> WebViewAccess::call_devtools_protocol_method(const std::string& method,
                                                          const std::string& params_json,
                                                          DevToolsCompletion done) {
  if (auto checked = check_screenshot_request(method, params_json); !checked) {
    // The completion always comes later, never inside this call.
    const bool queued = main_->post(
        [done = std::move(done), text = checked.error().text]() mutable { done(text, ""); });
    if (!queued) return Error{"the application has ended"};
    return success();
  }
  auto data = std::make_unique<DevToolsCompletion>(std::move(done));
  webkit_web_view_get_snapshot(view_, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE,
                               nullptr, &snapshot_done, to_user_data(std::move(data)));
  return success();
}

void WebViewAccess::evaluate_for_result(const std::string& script, bool page_world,
                                        EvalCompletion done) {
  auto data = std::make_unique<EvalCompletion>(std::move(done));
  webkit_web_view_call_async_javascript_function(
      view_, script.c_str(), static_cast<gssize>(script.size()), nullptr,
      page_world ? nullptr : bridge_world_, nullptr, nullptr, &evaluation_done,
      to_user_data(std::move(data)));
}

}  // namespace dorvale::platform::webkit
