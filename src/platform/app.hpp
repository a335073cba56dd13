#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/app_handle.hpp"
#include "platform/assets.hpp"
#include "platform/config.hpp"
#include "platform/invocation.hpp"
#include "platform/permissions.hpp"
#include "platform/plugin.hpp"
#include "platform/result.hpp"
#include "platform/state_registry.hpp"

namespace dorvale::platform {

/// Everything the application knows about itself before its first window: built once.
struct AppContext {
  AppConfig config;
  PermissionModel permissions;
  std::shared_ptr<const AssetProvider> assets;
  /// The default window icon: 8-bit RGBA, row by row.
  std::vector<std::uint8_t> default_icon_rgba;
  int default_icon_width = 0;
  int default_icon_height = 0;
};

using WindowEventHandler = std::function<void(AppHandle& app, Window& window, WindowEvent event)>;

class App;

/// Collects plugins, the window-event handler, shared states and the command handler, then
/// builds the application from a context.
class AppBuilder {
 public:
  AppBuilder();
  ~AppBuilder();
  AppBuilder(AppBuilder&&) noexcept;
  AppBuilder& operator=(AppBuilder&&) noexcept;

  /// Plugins are initialised in registration order when the application is built.
  AppBuilder& plugin(std::unique_ptr<Plugin> plugin);
  AppBuilder& on_window_event(WindowEventHandler handler);
  /// Registers a shared state; a second registration of one type is fatal (exit 101).
  template <class T>
  AppBuilder& manage(std::shared_ptr<T> state) {
    states().manage<T>(std::move(state));
    return *this;
  }
  AppBuilder& invoke_handler(CommandHandler handler);

  /// Builds the application: starts the toolkit, initialises the plugins and creates the
  /// configured windows. Must be called on the main thread.
  Result<std::unique_ptr<App>> build(AppContext context) &&;

 private:
  StateRegistry& states();
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

/// The running application. Owns the shared states, the windows and the event loop.
class App {
 public:
  virtual ~App() = default;
  /// The handle that commands and plugins use.
  virtual std::shared_ptr<AppHandle> handle() = 0;
  /// Runs the event loop until an exit request; answers its exit code.
  virtual int run() = 0;
};

}  // namespace dorvale::platform
