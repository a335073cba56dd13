#pragma once

#include <string>

#include "platform/app_handle.hpp"

namespace dorvale::testing {

/// An application handle for the settings commands: only the configuration is real.
class FakeAppHandle final : public platform::AppHandle {
 public:
  explicit FakeAppHandle(std::string identifier) {
    config_.package.identifier = std::move(identifier);
  }

  platform::WindowPtr get_window(std::string_view) override { return nullptr; }
  platform::Result<platform::WindowPtr> create_window(platform::WindowSpec) override {
    return platform::Error{"no windows in this test"};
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
  void request_exit(int) override {}
  void run_on_main_thread(std::function<void()>) override {}
  void spawn_task(platform::runtime::UniqueFunction) override {}

 private:
  platform::AppConfig config_;
  platform::StateRegistry states_;
};

}  // namespace dorvale::testing
