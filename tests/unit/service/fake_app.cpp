/*
 * Implements the test doubles. FakeWebView keeps DevTools calls, FakeWindow records each operation
 * as text and answers failures set per operation name, and FakeApp holds windows by label, records
 * specs and events, and registers the three service states. Each object guards its state with its
 * own mutex and notifies a condition variable as calls or scripts arrive, so wait_for_calls and
 * wait_for_evals can wait up to GENEROUS for work begun on other threads. DevTools completions,
 * the on_eval hook and with_webview functions run after the lock is released.
 */
#include "unit/service/fake_app.hpp"

#include <utility>

namespace dorvale::testing {

void FakeWebView::refuse_with(std::string text) {
  std::lock_guard lock(mutex_);
  refusal_ = std::move(text);
}

void FakeWebView::complete_at_once_with(std::string result_json) {
  std::lock_guard lock(mutex_);
  immediate_result_ = std::move(result_json);
}

// The call is counted and waiters are woken before the refusal check, so a refused call still
// counts toward wait_for_calls. With an immediate result set, the call is not stored and its
// completion runs after unlocking with no error. Otherwise it is queued for take_calls.
platform::Result<void> FakeWebView::call_devtools_protocol_method(const std::string& method,
                                                                  const std::string& params_json,
                                                                  DevToolsCompletion done) {
  std::optional<std::string> immediate;
  {
    std::lock_guard lock(mutex_);
    ++made_;
    changed_.notify_all();
    if (refusal_) return platform::Error{*refusal_};
    immediate = immediate_result_;
    if (!immediate) calls_.push_back({method, params_json, std::move(done)});
  }
  // Runs outside the lock, so a completion that calls back into this web view does not block on
  // the mutex.
  if (immediate) done(std::nullopt, *immediate);
  return platform::success();
}

// Always fails through the completion; the fake has no script results to give.
void FakeWebView::evaluate_for_result(const std::string&, bool, EvalCompletion done) {
  done(platform::Error{"not available in unit tests"});
}

bool FakeWebView::wait_for_calls(std::size_t count) {
  std::unique_lock lock(mutex_);
  // The predicate form guards against spurious wakeups. It returns false if `count` is not reached
  // within GENEROUS.
  return changed_.wait_for(lock, GENEROUS, [&] { return made_ >= count; });
}

std::vector<FakeWebView::Call> FakeWebView::take_calls() {
  std::lock_guard lock(mutex_);
  // Leaves calls_ empty, so each completion is handed out once. made_ is not reset, so call_count
  // and wait_for_calls keep counting every call.
  return std::exchange(calls_, {});
}

std::size_t FakeWebView::call_count() const {
  std::lock_guard lock(mutex_);
  return made_;
}

void FakeWindow::fail(const std::string& operation, std::string text) {
  std::lock_guard lock(mutex_);
  failures_[operation] = std::move(text);
}

void FakeWindow::on_eval(std::function<platform::Result<void>(const std::string&)> evaluate) {
  std::lock_guard lock(mutex_);
  evaluate_ = std::move(evaluate);
}

std::vector<std::string> FakeWindow::operations() const {
  std::lock_guard lock(mutex_);
  return operations_;
}

std::vector<std::string> FakeWindow::scripts() const {
  std::lock_guard lock(mutex_);
  return scripts_;
}

bool FakeWindow::wait_for_evals(std::size_t count) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, GENEROUS, [&] { return scripts_.size() >= count; });
}

platform::Result<void> FakeWindow::record(const std::string& operation, const std::string& detail) {
  std::lock_guard lock(mutex_);
  operations_.push_back(detail.empty() ? operation : operation + " " + detail);
  changed_.notify_all();
  if (const auto failure = failures_.find(operation); failure != failures_.end()) {
    return platform::Error{failure->second};
  }
  return platform::success();
}

std::string FakeWindow::url() const {
  std::lock_guard lock(mutex_);
  return url_;
}

platform::Result<void> FakeWindow::navigate(const std::string& url) {
  // url_ changes only when navigation succeeds, so a failed navigate keeps the previous URL.
  auto outcome = record("navigate", url);
  if (outcome) {
    std::lock_guard lock(mutex_);
    url_ = url;
  }
  return outcome;
}

void FakeWindow::set_load_failure(std::optional<std::string> failure) {
  std::lock_guard lock(mutex_);
  load_failure_ = std::move(failure);
}

std::optional<std::string> FakeWindow::load_failure() const {
  std::lock_guard lock(mutex_);
  return load_failure_;
}

platform::Result<void> FakeWindow::show() {
  auto outcome = record("show");
  if (outcome) {
    std::lock_guard lock(mutex_);
    // Visibility changes only on success, here and in hide.
    visible_ = true;
  }
  return outcome;
}

platform::Result<void> FakeWindow::hide() {
  auto outcome = record("hide");
  if (outcome) {
    std::lock_guard lock(mutex_);
    visible_ = false;
  }
  return outcome;
}

platform::Result<void> FakeWindow::set_focus() { return record("set_focus"); }

bool FakeWindow::is_visible() const {
  std::lock_guard lock(mutex_);
  return visible_;
}

platform::Result<void> FakeWindow::close() { return record("close"); }

platform::Result<void> FakeWindow::destroy() { return record("destroy"); }

// The script is recorded and waiters are woken before it is evaluated, which the capture tests
// rely on. An on_eval hook takes precedence over an "eval" failure. Both are copied under the lock
// and used after it, so a hook may block without holding the mutex.
platform::Result<void> FakeWindow::eval(const std::string& script) {
  std::function<platform::Result<void>(const std::string&)> evaluate;
  std::optional<std::string> failure;
  {
    std::lock_guard lock(mutex_);
    scripts_.push_back(script);
    changed_.notify_all();
    evaluate = evaluate_;
    if (const auto found = failures_.find("eval"); found != failures_.end()) {
      failure = found->second;
    }
  }
  if (evaluate) return evaluate(script);
  if (failure) return platform::Error{*failure};
  return platform::success();
}

platform::Result<void> FakeWindow::with_webview(std::function<void(platform::NativeWebView&)> fn) {
  // with_webview is itself recorded and can fail. When requests are dropped, the function is
  // discarded and success is still returned.
  if (auto outcome = record("with_webview"); !outcome) return outcome;
  if (drop_webview_requests_) return platform::success();
  fn(webview_);
  return platform::success();
}

std::shared_ptr<FakeApp> FakeApp::make(ServiceSite site) {
  return std::make_shared<FakeApp>(std::move(site));
}

// Registers the session state with the site, then the capture and scroll states. The header's
// accessors fetch them from the registry by type.
FakeApp::FakeApp(ServiceSite site) {
  registry_.manage(std::make_shared<SessionState>(std::move(site)));
  registry_.manage(std::make_shared<TimesheetCaptureState>());
  registry_.manage(std::make_shared<ScrollState>());
}

// Always uses the label "crowdworks-browser" and replaces any window already held under it.
std::shared_ptr<FakeWindow> FakeApp::open_service_window() {
  auto window = std::make_shared<FakeWindow>("crowdworks-browser");
  std::lock_guard lock(mutex_);
  windows_[window->label()] = window;
  return window;
}

void FakeApp::remove_window(const std::string& label) {
  std::lock_guard lock(mutex_);
  windows_.erase(label);
}

void FakeApp::fail_create_with(std::string text) {
  std::lock_guard lock(mutex_);
  create_failure_ = std::move(text);
}

std::vector<platform::WindowSpec> FakeApp::created_specs() const {
  std::lock_guard lock(mutex_);
  return specs_;
}

std::vector<FakeApp::Event> FakeApp::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

// windows_ uses std::less<>, so a string_view looks up the map without building a string.
platform::WindowPtr FakeApp::get_window(std::string_view label) {
  std::lock_guard lock(mutex_);
  const auto found = windows_.find(label);
  if (found == windows_.end()) return nullptr;
  return found->second;
}

// The spec is recorded before the failure check, so created_specs also lists failed attempts. A
// new window replaces any held under the same label.
platform::Result<platform::WindowPtr> FakeApp::create_window(platform::WindowSpec spec) {
  std::lock_guard lock(mutex_);
  specs_.push_back(spec);
  if (create_failure_) return platform::Error{*create_failure_};
  auto window = std::make_shared<FakeWindow>(spec.label);
  windows_[spec.label] = window;
  return platform::WindowPtr(window);
}

// Always succeeds; events are kept in emit order.
platform::Result<void> FakeApp::emit(const std::string& event, const platform::Json& payload) {
  std::lock_guard lock(mutex_);
  events_.push_back({event, payload});
  return platform::success();
}

// The target label is ignored, so a targeted event cannot be told apart from a broadcast one in
// events().
platform::Result<void> FakeApp::emit_to(std::string_view, const std::string& event,
                                        const platform::Json& payload) {
  return emit(event, payload);
}

}  // namespace dorvale::testing
