#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/config.hpp"
#include "platform/json.hpp"
#include "platform/result.hpp"
#include "platform/runtime/unique_function.hpp"
#include "platform/state_registry.hpp"
#include "platform/window.hpp"

namespace dorvale::platform {

/// What commands and plugins reach of the running application. Thread-safe. It lives in a
/// shared pointer, so that what outlives a call (a window's navigation hook) can keep a weak
/// reference to it.
class AppHandle : public std::enable_shared_from_this<AppHandle> {
 public:
  virtual ~AppHandle() = default;

  /// The window with this label, or null when there is none.
  virtual WindowPtr get_window(std::string_view label) = 0;
  /// Builds a window at run time. Fails with the framework's text when the label is in use.
  virtual Result<WindowPtr> create_window(WindowSpec spec) = 0;
  /// Emits an event to every page of every window.
  virtual Result<void> emit(const std::string& event, const Json& payload) = 0;
  /// Emits an event to the pages of one window.
  virtual Result<void> emit_to(std::string_view label, const std::string& event,
                               const Json& payload) = 0;

  virtual StateRegistry& state() = 0;
  virtual const AppConfig& config() const = 0;

  /// Ends the event loop; the process then ends with `code`.
  virtual void request_exit(int code) = 0;
  /// Runs `fn` on the main thread without waiting for it.
  virtual void run_on_main_thread(std::function<void()> fn) = 0;
  /// Runs a task on the asynchronous run time's worker threads (it may block on waits).
  virtual void spawn_task(runtime::UniqueFunction task) = 0;
};

}  // namespace dorvale::platform
