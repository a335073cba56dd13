#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/app_handle.hpp"
#include "platform/invocation.hpp"

namespace dorvale::testing {

/// An application handle without windows for unit tests: worker tasks wait in a queue until
/// the test runs them (so a test sees what a command answers before and after its task), exit
/// requests are recorded, main-thread work runs at once, the configuration can be set.
class WindowlessApp : public platform::AppHandle {
 public:
  platform::WindowPtr get_window(std::string_view) override { return nullptr; }
  platform::Result<platform::WindowPtr> create_window(platform::WindowSpec) override {
    return platform::Error{"no windows in unit tests"};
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
  platform::AppConfig& config() { return config_; }
  void request_exit(int code) override { exit_requests.push_back(code); }
  void run_on_main_thread(std::function<void()> fn) override { fn(); }
  void spawn_task(platform::runtime::UniqueFunction task) override {
    tasks.push_back(std::move(task));
  }

  /// Runs the queued tasks (and those they queue) in order; answers how many ran.
  int run_tasks() {
    int ran = 0;
    while (!tasks.empty()) {
      auto task = std::move(tasks.front());
      tasks.pop_front();
      task();
      ++ran;
    }
    return ran;
  }

  std::deque<platform::runtime::UniqueFunction> tasks;
  std::vector<int> exit_requests;

 private:
  platform::StateRegistry states_;
  platform::AppConfig config_;
};

/// What a call was answered with, if anything.
struct Answer {
  bool answered = false;
  bool ok = false;
  platform::Json value;
};

/// A command call whose answer the test can read.
struct Call {
  platform::Invocation invocation;
  std::shared_ptr<Answer> answer = std::make_shared<Answer>();
};

inline Call make_call(std::shared_ptr<platform::AppHandle> app, std::string command,
                      platform::Json args, std::string window = "main") {
  Call call;
  call.invocation.command = std::move(command);
  call.invocation.args = std::move(args);
  call.invocation.window_label = window;
  call.invocation.webview_label = std::move(window);
  call.invocation.app = std::move(app);
  call.invocation.responder =
      platform::Responder([answer = call.answer](bool ok, platform::Json value) {
        answer->answered = true;
        answer->ok = ok;
        answer->value = std::move(value);
      });
  return call;
}

}  // namespace dorvale::testing
