/*
 * Parses one control-channel request line and answers it through the Answer callback: "eval" runs
 * a script in a named window's page or bridge world and answers with its JSON value, and "windows"
 * lists the windows that exist. Each answer carries the request's id and either ok true with a
 * value or ok false with an error text. Failed checks answer immediately; an evaluation answers
 * from the webview's result callback, or at once if it could not be started.
 */
#include "integration/host/control_requests.hpp"

#include <array>
#include <string>
#include <utility>

#include "config/app_config.hpp"
#include "session/browser_window.hpp"

namespace dorvale::test_host {

namespace {

using platform::Json;

/// The labels of the windows that the application can have.
constexpr std::array<const char*, 2> WINDOW_LABELS = {MAIN_WINDOW_LABEL, BROWSER_WINDOW_LABEL};

Json success(const Json& id, Json value) {
  return Json{{"id", id}, {"ok", true}, {"value", std::move(value)}};
}

Json failure(const Json& id, std::string error) {
  return Json{{"id", id}, {"ok", false}, {"error", std::move(error)}};
}

/// A string member of the request, or nothing when it is missing or not a string.
const std::string* string_member(const Json& request, const char* key) {
  // A missing key and a non-string value both give nullptr, so callers treat them alike.
  const auto it = request.find(key);
  if (it == request.end() || !it->is_string()) return nullptr;
  return it->get_ptr<const std::string*>();
}

void evaluate(platform::AppHandle& app, const Json& id, const Json& request, Answer answer) {
  const std::string* label = string_member(request, "window");
  const std::string* world = string_member(request, "world");
  const std::string* script = string_member(request, "script");
  // All three members are checked before any window lookup.
  if (label == nullptr || world == nullptr || script == nullptr) {
    answer(failure(id, "eval needs the strings window, world and script"));
    return;
  }
  if (*world != "page" && *world != "bridge") {
    answer(failure(id, "unknown world " + *world + " (page or bridge)"));
    return;
  }
  const platform::WindowPtr window = app.get_window(*label);
  if (!window) {
    answer(failure(id, "no window " + *label));
    return;
  }
  const bool page_world = *world == "page";
  // The lambdas copy id, answer and script, so they do not rely on the request outliving this
  // call.
  auto started = window->with_webview([id, answer, script = *script,
                                       page_world](platform::NativeWebView& view) {
    view.evaluate_for_result(script, page_world, [id, answer](platform::Result<std::string> json) {
      if (!json) {
        answer(failure(id, json.error().text));
        return;
      }
      // Parsing without exceptions turns a non-JSON result into a discarded value instead of
      // throwing.
      Json value = Json::parse(json.value(), nullptr, false);
      if (value.is_discarded()) {
        answer(failure(id, "the script's value is not JSON: " + json.value()));
        return;
      }
      answer(success(id, std::move(value)));
    });
  });
  // When with_webview fails, its error becomes the answer; otherwise the evaluation callback
  // answers.
  if (!started) answer(failure(id, started.error().text));
}

Json list_windows(platform::AppHandle& app) {
  Json windows = Json::array();
  // Windows are listed in WINDOW_LABELS order, skipping absent ones, so the list holds zero, one
  // or two entries.
  for (const char* label : WINDOW_LABELS) {
    const platform::WindowPtr window = app.get_window(label);
    if (!window) continue;
    windows.push_back(Json{
        {"label", window->label()}, {"visible", window->is_visible()}, {"url", window->url()}});
  }
  return windows;
}

}  // namespace

void handle_request_line(platform::AppHandle& app, std::string_view line, Answer answer) {
  const Json request = Json::parse(line, nullptr, false);
  // Input such as "[1]" parses but is not an object, so it is rejected with a null id.
  if (request.is_discarded() || !request.is_object()) {
    answer(failure(nullptr, "a request is one JSON object per line"));
    return;
  }
  // The id is echoed back as given, of any JSON type; a missing id becomes null.
  const Json id = request.value("id", Json(nullptr));
  const std::string* op = string_member(request, "op");
  if (op == nullptr) {
    answer(failure(id, "the request has no op"));
  } else if (*op == "eval") {
    evaluate(app, id, request, std::move(answer));
  } else if (*op == "windows") {
    answer(success(id, list_windows(app)));
  } else {
    answer(failure(id, "unknown op " + *op));
  }
}

}  // namespace dorvale::test_host
