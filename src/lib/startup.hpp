#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/app.hpp"
#include "platform/config.hpp"
#include "session/service_site.hpp"

namespace dorvale {

/// What a start may vary. The product executable uses the defaults; the test host points the
/// service window at an imitation site, sets its own updater settings and adds its control
/// channel.
struct LaunchOptions {
  ServiceSite service_site;
  std::optional<platform::UpdaterConfig> updater;
  /// Called with the builder after the application's own registrations (test host only).
  std::function<void(platform::AppBuilder&)> extend_builder;
  /// Called once the application is built, before the event loop runs (test host only).
  std::function<void(std::shared_ptr<platform::AppHandle>)> on_built;
  /// Makes building the context fail (test host only).
  bool fail_context = false;
};

/// The executable's entry: runs the application and ends the process with its exit code.
[[noreturn]] void start_application();

/// Ends the process at once with `code`, after flushing the standard streams. Tasks that still
/// run when the application has ended (their waits released, their transfers aborted) are not
/// waited for, and neither are the clean-ups registered for the exit, which could run while
/// those tasks still use what they clean.
[[noreturn]] void end_process(int code);

/// The start-up sequence; answers the exit code once the event loop has ended.
int run_application(const LaunchOptions& options = {});

}  // namespace dorvale
