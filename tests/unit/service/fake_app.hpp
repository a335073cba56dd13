#pragma once

// In-memory stand-ins for the application handle, its windows and the platform web view, for
// the service commands' unit tests. Everything is thread-safe: commands that wait run on
// threads of their own while the test answers for the page.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/app_handle.hpp"
#include "platform/window.hpp"
#include "session/session_state.hpp"
#include "timesheet/scroll_target.hpp"
#include "timesheet/timesheet_capture.hpp"

namespace dorvale::testing {

using namespace std::chrono_literals;

/// How long a test waits for something that should happen at once.
inline constexpr auto GENEROUS = 30s;

/// A web view whose DevTools calls are recorded. A call is refused at once when `refuse_with`
/// is set; otherwise its completion is kept for the test to call later.
class FakeWebView final : public platform::NativeWebView {
 public:
  struct Call {
    std::string method;
    std::string params;
    DevToolsCompletion done;
  };

  void refuse_with(std::string text);
  /// Completes every later call at once with this result.
  void complete_at_once_with(std::string result_json);

  platform::Result<void> call_devtools_protocol_method(const std::string& method,
                                                       const std::string& params_json,
                                                       DevToolsCompletion done) override;
  void evaluate_for_result(const std::string& script, bool page_world,
                           EvalCompletion done) override;

  /// Waits until `count` calls have been made.
  bool wait_for_calls(std::size_t count);
  /// The calls made so far; their completions are moved out, so each can be called once.
  std::vector<Call> take_calls();
  std::size_t call_count() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<std::string> refusal_;
  std::optional<std::string> immediate_result_;
  std::vector<Call> calls_;
  std::size_t made_ = 0;
};

/// A window that records what was asked of it. Each operation fails with the text set for it.
class FakeWindow final : public platform::Window {
 public:
  explicit FakeWindow(std::string label) : label_(std::move(label)) {}

  /// Failure texts by operation name: "navigate", "show", "hide", "set_focus", "close",
  /// "eval", "with_webview".
  void fail(const std::string& operation, std::string text);
  /// Replaces the evaluation: called with the script (after it is recorded) for its outcome.
  void on_eval(std::function<platform::Result<void>(const std::string&)> evaluate);
  /// What `load_failure` answers from now on.
  void set_load_failure(std::optional<std::string> failure);
  /// Drops functions handed to `with_webview` without running them.
  void drop_webview_requests() { drop_webview_requests_ = true; }

  /// Operations in order, e.g. "navigate https://example.test/", "show", "set_focus".
  std::vector<std::string> operations() const;
  std::vector<std::string> scripts() const;
  /// Waits until `count` evaluations have been asked for.
  bool wait_for_evals(std::size_t count);

  FakeWebView& webview() { return webview_; }

  const std::string& label() const override { return label_; }
  std::string url() const override;
  platform::Result<void> navigate(const std::string& url) override;
  std::optional<std::string> load_failure() const override;
  platform::Result<void> show() override;
  platform::Result<void> hide() override;
  platform::Result<void> set_focus() override;
  bool is_visible() const override;
  platform::Result<void> close() override;
  platform::Result<void> destroy() override;
  platform::Result<void> eval(const std::string& script) override;
  platform::Result<void> with_webview(std::function<void(platform::NativeWebView&)> fn) override;

 private:
  platform::Result<void> record(const std::string& operation, const std::string& detail = "");

  const std::string label_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, std::string> failures_;
  std::function<platform::Result<void>(const std::string&)> evaluate_;
  std::vector<std::string> operations_;
  std::vector<std::string> scripts_;
  std::string url_;
  std::optional<std::string> load_failure_;
  bool visible_ = true;
  bool drop_webview_requests_ = false;
  FakeWebView webview_;
};

/// The application handle with the three service states registered.
class FakeApp final : public platform::AppHandle {
 public:
  struct Event {
    std::string name;
    platform::Json payload;
  };

  /// An application whose service site is `site`, without windows.
  static std::shared_ptr<FakeApp> make(ServiceSite site = {});

  explicit FakeApp(ServiceSite site);

  /// Adds an open service window.
  std::shared_ptr<FakeWindow> open_service_window();
  void remove_window(const std::string& label);
  void fail_create_with(std::string text);

  std::vector<platform::WindowSpec> created_specs() const;
  std::vector<Event> events() const;

  SessionState& session() { return registry_.get<SessionState>(); }
  TimesheetCaptureState& capture() { return registry_.get<TimesheetCaptureState>(); }
  ScrollState& scroll() { return registry_.get<ScrollState>(); }

  platform::WindowPtr get_window(std::string_view label) override;
  platform::Result<platform::WindowPtr> create_window(platform::WindowSpec spec) override;
  platform::Result<void> emit(const std::string& event, const platform::Json& payload) override;
  platform::Result<void> emit_to(std::string_view label, const std::string& event,
                                 const platform::Json& payload) override;
  platform::StateRegistry& state() override { return registry_; }
  const platform::AppConfig& config() const override { return config_; }
  void request_exit(int) override {}
  void run_on_main_thread(std::function<void()> fn) override { fn(); }
  void spawn_task(platform::runtime::UniqueFunction task) override { task(); }

 private:
  mutable std::mutex mutex_;
  platform::StateRegistry registry_;
  platform::AppConfig config_;
  std::map<std::string, std::shared_ptr<FakeWindow>, std::less<>> windows_;
  std::vector<platform::WindowSpec> specs_;
  std::vector<Event> events_;
  std::optional<std::string> create_failure_;
};

}  // namespace dorvale::testing
