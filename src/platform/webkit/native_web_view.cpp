/*
 * Carries WebViewAccess's two asynchronous requests through WebKit callbacks. Each request's
 * completion is boxed as user data for the WebKit call and taken back in its finish callback.
 * Screenshots come from a snapshot of the visible region, encoded as PNG. Evaluations are
 * registered with the window under an id, and their answer reaches the window only while it still
 * exists.
 */
#include "platform/webkit/native_web_view.hpp"

#include <utility>

#include "platform/gobject_ptr.hpp"
#include "platform/webkit/screenshot_encoding.hpp"
#include "platform/webkit/web_window.hpp"

namespace dorvale::platform::webkit {
namespace {

void snapshot_done(GObject* source, GAsyncResult* result, gpointer user_data) {
  // The completion boxed in call_devtools_protocol_method comes back here and is called exactly
  // once on every path.
  const auto done = reclaim<NativeWebView::DevToolsCompletion>(user_data);
  GError* raw_error = nullptr;
  const CairoSurfacePtr surface(
      webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &raw_error));
  const GErrorPtr error(raw_error);
  // A failed snapshot reports WebKit's message, or a fallback without one, together with an empty
  // result.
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

/// Where an evaluation's answer goes: the window that tracks its completion.
struct EvaluationTicket {
  std::weak_ptr<WebWindow> window;
  std::uint64_t id = 0;
};

Result<std::string> evaluation_result(GObject* source, GAsyncResult* result) {
  GError* raw_error = nullptr;
  const auto value = adopt(webkit_web_view_call_async_javascript_function_finish(
      WEBKIT_WEB_VIEW(source), result, &raw_error));
  const GErrorPtr error(raw_error);
  if (!value) return Error{error ? std::string(error->message) : std::string("the script failed")};
  // Undefined becomes "null", and so does an empty text from jsc_value_to_json, so the answer is
  // always JSON text.
  if (jsc_value_is_undefined(value.get())) return std::string("null");
  std::string json = take_string(jsc_value_to_json(value.get(), 0));
  return json.empty() ? std::string("null") : std::move(json);
}

void evaluation_done(GObject* source, GAsyncResult* result, gpointer user_data) {
  const auto ticket = reclaim<EvaluationTicket>(user_data);
  auto answer = evaluation_result(source, result);
  // When the window is already gone, the answer is dropped; the ticket is freed either way.
  if (const auto window = ticket->window.lock()) {
    window->finish_evaluation(ticket->id, std::move(answer));
  }
}

}  // namespace

Result<void> WebViewAccess::call_devtools_protocol_method(const std::string& method,
                                                          const std::string& params_json,
                                                          DevToolsCompletion done) {
  // A refused request completes through a posted task, so `done` never runs inside this call; when
  // posting fails, `done` is dropped unrun and the error is returned.
  if (auto checked = check_screenshot_request(method, params_json); !checked) {
    // The completion always comes later, never inside this call.
    const bool queued = window_.main_thread()->post(
        [done = std::move(done), text = checked.error().text]() mutable { done(text, ""); });
    if (!queued) return Error{"the application has ended"};
    return success();
  }
  auto data = std::make_unique<DevToolsCompletion>(std::move(done));
  webkit_web_view_get_snapshot(window_.view(), WEBKIT_SNAPSHOT_REGION_VISIBLE,
                               WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr, &snapshot_done,
                               to_user_data(std::move(data)));
  return success();
}

void WebViewAccess::evaluate_for_result(const std::string& script, bool page_world,
                                        EvalCompletion done) {
  // The window hands out the evaluation id before the call starts, so the finish callback always
  // has an id to answer.
  auto ticket = std::make_unique<EvaluationTicket>(
      EvaluationTicket{window_.weak_from_this(), window_.track_evaluation(std::move(done))});
  // A null world runs the script in the page's own world; otherwise it runs in the bridge's world.
  webkit_web_view_call_async_javascript_function(
      window_.view(), script.c_str(), static_cast<gssize>(script.size()), nullptr,
      page_world ? nullptr : window_.bridge_world(), nullptr, nullptr, &evaluation_done,
      to_user_data(std::move(ticket)));
}

}  // namespace dorvale::platform::webkit
