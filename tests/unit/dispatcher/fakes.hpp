#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/app_handle.hpp"
#include "platform/invocation.hpp"
#include "session/session_state.hpp"
#include "timesheet/scroll_target.hpp"
#include "timesheet/timesheet_capture.hpp"

namespace dorvale::testing {

/// An application handle without windows: the three states are registered, tasks are kept
/// until the test runs them, exit requests are recorded.
class FakeApp final : public platform::AppHandle {
 public:
  FakeApp() {
    states_.manage(std::make_shared<SessionState>());
    states_.manage(std::make_shared<TimesheetCaptureState>());
    states_.manage(std::make_shared<ScrollState>());
  }

  platform::WindowPtr get_window(std::string_view) override { return nullptr; }
  platform::Result<platform::WindowPtr> create_window(platform::WindowSpec) override {
    return platform::Error{"no windows here"};
  }
  platform::Result<void> emit(const std::string&, const platform::Json&) override {
    return platform::success();
  }
  platform::Result<void> emit_to(std::string_view, const std::string&,
                                 const platform::Json&) override {
    return platform::success();
  }
  platform::StateRegistry& state() override { return states_; }
  const platform::AppConfig& config() const override { return config_; }
  void request_exit(int code) override { exit_requests.push_back(code); }
  void run_on_main_thread(std::function<void()> fn) override { fn(); }
  void spawn_task(platform::runtime::UniqueFunction task) override {
    tasks.push_back(std::move(task));
  }

  /// Runs the tasks spawned so far, in order.
  void run_tasks() {
    auto pending = std::move(tasks);
    tasks.clear();
    for (auto& task : pending) task();
  }

  std::vector<platform::runtime::UniqueFunction> tasks;
  std::vector<int> exit_requests;

 private:
  platform::StateRegistry states_;
  platform::AppConfig config_;
};

/// A window that only has a label.
class FakeWindow final : public platform::Window {
 public:
  explicit FakeWindow(std::string label) : label_(std::move(label)) {}

  const std::string& label() const override { return label_; }
  std::string url() const override { return {}; }
  platform::Result<void> navigate(const std::string&) override { return gone(); }
  platform::Result<void> show() override { return gone(); }
  platform::Result<void> hide() override { return gone(); }
  platform::Result<void> set_focus() override { return gone(); }
  bool is_visible() const override { return false; }
  platform::Result<void> close() override { return gone(); }
  platform::Result<void> destroy() override { return gone(); }
  platform::Result<void> eval(const std::string&) override { return gone(); }
  platform::Result<void> with_webview(std::function<void(platform::NativeWebView&)>) override {
    return gone();
  }

 private:
  static platform::Result<void> gone() { return platform::Error{"window is gone"}; }
  std::string label_;
};

/// What a call was answered with, if anything.
struct Answer {
  bool answered = false;
  bool ok = false;
  platform::Json value;
};

}  // namespace dorvale::testing
