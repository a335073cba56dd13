#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/app.hpp"
#include "platform/json.hpp"
#include "platform/permissions.hpp"
#include "platform/result.hpp"
#include "platform/window.hpp"

// In-process window tests: an application built with a small test context, whose main loop
// the test pumps until what it waits for holds.
namespace dorvale::platform::testing {

using namespace std::chrono_literals;

/// Generous: a loaded machine must never fail a test that would pass.
inline constexpr std::chrono::milliseconds kDeadline = 30s;

/// Runs the main loop until `done` holds; false when the deadline passed first.
bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds deadline = kDeadline);

/// Files on the application scheme, Brotli-compressed like the embedded ones.
std::shared_ptr<const AssetProvider> make_assets(const std::map<std::string, std::string>& files);

/// A grant of `commands` to `window` for its local pages (or, with `url_pattern`, for
/// remote pages matching it).
void grant(std::map<std::string, std::vector<PermissionGrant>>& grants,
           const std::vector<std::string>& commands, const std::string& window,
           const std::string& url_pattern = "");

enum class World { Bridge, Page };

/// A value a page answered. Key order from a page means nothing, so it is compared without it.
using Value = nlohmann::json;

/// Runs `body` as an async function in one of the window's worlds and answers its value.
Result<Value> run_script(Window& window, const std::string& body, World world = World::Bridge);

/// The same, giving up after `deadline`.
Result<Value> run_script_within(Window& window, const std::string& body, World world,
                                std::chrono::milliseconds deadline);

/// Waits until `condition` (a script body answering true or false) answers true.
bool wait_for_script(Window& window, const std::string& condition, World world = World::Bridge);

/// The outcome of `__NATIVE_BRIDGE__.core.invoke(command, args)` in a page:
/// {"resolved": value} or {"rejected": reason, "type": typeof reason}.
Result<Value> invoke_from_page(Window& window, const std::string& command,
                               const std::string& args_js = "{}", World world = World::Bridge);

/// A visible 800 x 600 window on the application's "index.html".
WindowSpec app_window(const std::string& label);
/// A visible 800 x 600 window on an outside URL.
WindowSpec external_window(const std::string& label, const std::string& url);

/// Runs `fn` on a thread of its own while this thread runs the main loop, which the calls
/// `fn` makes marshal to.
void on_worker(const std::function<void()>& fn);

/// Records what a handler saw, for any thread.
template <class T>
class Recorder {
 public:
  void add(T value) {
    std::lock_guard lock(mutex_);
    values_.push_back(std::move(value));
  }
  std::vector<T> values() const {
    std::lock_guard lock(mutex_);
    return values_;
  }
  std::size_t size() const {
    std::lock_guard lock(mutex_);
    return values_.size();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<T> values_;
};

/// Each test gets its own data and cache folders, so web view data never leaks between tests
/// or into the user's home.
class PlatformTest : public ::testing::Test {
 protected:
  PlatformTest();
  ~PlatformTest() override;

  /// A context with these app files and grants, the package version "9.8.7" and no windows.
  AppContext make_context(const std::map<std::string, std::string>& files,
                          std::map<std::string, std::vector<PermissionGrant>> grants);

  /// Builds the application; false (and a test failure) when the build fails.
  bool build(AppBuilder builder, AppContext context);
  AppHandle& handle() { return *app_->handle(); }

  /// Creates a window and waits until its page has finished loading (and, in the bridge's
  /// world, has the bridge).
  WindowPtr open_window(WindowSpec spec, World ready_world = World::Bridge);

  std::filesystem::path home_;
  std::unique_ptr<App> app_;
};

}  // namespace dorvale::platform::testing
