#pragma once

#include <glib.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/app_handle.hpp"
#include "platform/runtime/worker_pool.hpp"
#include "platform/webkit/main_thread.hpp"
#include "platform/webkit/window_handle.hpp"

namespace dorvale::platform::webkit {

class Backend;

/// The application handle: what commands, plugins and hooks reach of the running application,
/// from any thread. It may outlive the application; it then answers that the application has
/// ended.
class AppCore final : public AppHandle {
 public:
  AppCore(std::shared_ptr<MainThread> main, std::shared_ptr<StateRegistry> states,
          AppConfig config);
  ~AppCore() override;

  WindowPtr get_window(std::string_view label) override;
  Result<WindowPtr> create_window(WindowSpec spec) override;
  Result<void> emit(const std::string& event, const Json& payload) override;
  Result<void> emit_to(std::string_view label, const std::string& event,
                       const Json& payload) override;
  StateRegistry& state() override { return *states_; }
  const AppConfig& config() const override { return config_; }
  void request_exit(int code) override;
  void run_on_main_thread(std::function<void()> fn) override;
  void spawn_task(runtime::UniqueFunction task) override;

  // Used by the backend, on the main thread.
  void attach(Backend* backend) { backend_ = backend; }
  void detach() { backend_ = nullptr; }
  void register_window(const std::string& label, std::shared_ptr<WindowHandle> handle);
  void unregister_window(const std::string& label);
  /// Runs the main loop until an exit request; answers its code.
  int run_loop();
  /// Stops taking tasks and hands the worker pool over, to be stopped.
  std::unique_ptr<runtime::WorkerPool> take_workers();

 private:
  enum class Phase { NotStarted, Running, Ended };

  const std::shared_ptr<MainThread> main_;
  const std::shared_ptr<StateRegistry> states_;
  const AppConfig config_;
  Backend* backend_ = nullptr;  // main thread only; null once the application is gone

  std::mutex windows_mutex_;
  std::map<std::string, std::shared_ptr<WindowHandle>, std::less<>> windows_;

  std::mutex workers_mutex_;
  std::unique_ptr<runtime::WorkerPool> workers_;

  std::mutex exit_mutex_;
  Phase phase_ = Phase::NotStarted;
  std::optional<int> exit_code_;
  GMainLoop* loop_ = nullptr;  // owned while running
};

}  // namespace dorvale::platform::webkit
