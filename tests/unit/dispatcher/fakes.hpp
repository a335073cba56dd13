/*
 * Test doubles for the dispatcher tests. FakeApp is a window-less application whose constructor
 * registers a new SessionState, TimesheetCaptureState and ScrollState, so code under test that
 * looks these states up finds them. FakeWindow carries only a label. It reports an empty URL, no
 * load failure and not visible, and every action that returns a Result fails with the same error,
 * so a test learns only which window label the code under test reacts to.
 */
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/app_handle.hpp"
#include "platform/invocation.hpp"
#include "session/session_state.hpp"
#include "timesheet/scroll_target.hpp"
#include "timesheet/timesheet_capture.hpp"
#include "unit/support/windowless_app.hpp"

namespace dorvale::testing {

/// The window-less application with the three shared states registered.
class FakeApp final : public WindowlessApp {
 public:
  FakeApp() {
    state().manage(std::make_shared<SessionState>());
    state().manage(std::make_shared<TimesheetCaptureState>());
    state().manage(std::make_shared<ScrollState>());
  }
};

/// A window that only has a label.
class FakeWindow final : public platform::Window {
 public:
  explicit FakeWindow(std::string label) : label_(std::move(label)) {}

  const std::string& label() const override { return label_; }
  std::string url() const override { return {}; }
  platform::Result<void> navigate(const std::string&) override { return gone(); }
  std::optional<std::string> load_failure() const override { return std::nullopt; }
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
  // Every Result-returning override answers with this error, so any action the code under test
  // tries on the window is reported as failed.
  static platform::Result<void> gone() { return platform::Error{"window is gone"}; }
  std::string label_;
};

}  // namespace dorvale::testing
