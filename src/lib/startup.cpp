/*
 * Starts the application and ends the process with its exit code. run_application registers the
 * leftover-children adoption, five plugins, the window-event handler, three shared states and the
 * command dispatcher on a builder, and lets a test host add more. It then builds the context on a
 * dedicated thread and builds and runs the app. Any failure before the event loop goes through
 * fatal and exits with 101. end_process then skips the exit clean-ups.
 */
#include "lib/startup.hpp"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "config/app_context.hpp"
#include "lib/dedicated_thread.hpp"
#include "lib/dispatcher.hpp"
#include "lib/embedded_files.hpp"
#include "platform/plugins/leftover_children.hpp"
#include "platform/plugins/plugins.hpp"
#include "session/session_state.hpp"
#include "timesheet/scroll_target.hpp"
#include "timesheet/timesheet_capture.hpp"

namespace dorvale {
namespace {

// The fatal text for a failed thread start names this size as 8MiB, so the two change together.
constexpr std::size_t CONTEXT_THREAD_STACK = 8 * 1024 * 1024;

/// Writes the text to the error stream and ends the process with exit code 101.
[[noreturn]] void fatal(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
  std::exit(101);
}

/// Builds the application context on a thread of its own, handing it the embedded files.
platform::AppContext build_context(const LaunchOptions& options) {
  // Stays empty if the thread body never runs. That case is reported below as "no context" rather
  // than read.
  std::optional<platform::Result<platform::AppContext>> built;
  auto started = run_on_dedicated_thread(
      "app-context", CONTEXT_THREAD_STACK,
      [&built, &options, assets = embedded_assets(), hashes = embedded_script_hashes(),
       icon = DefaultIcon{.rgba = default_icon_rgba(),
                          .width = default_icon_width(),
                          .height = default_icon_height()}]() mutable {
        // Test-host path: stores a failed Result, which the check below turns into exit 101.
        if (options.fail_context) {
          built.emplace(platform::Error{"context failure requested at launch"});
          return;
        }
        built.emplace(build_app_context(std::move(assets), std::move(hashes), std::move(icon),
                                        options.service_site, options.updater));
      });
  if (!started) fatal("unable to create thread with 8MiB stack: " + started.error().text);
  if (!built || !built->ok()) {
    fatal("the generated application context failed during its creation: " +
          (built ? built->error().text : std::string("no context")));
  }
  return std::move(*built).value();
}

}  // namespace

void start_application() { end_process(run_application()); }

void end_process(int code) {
  // A null argument flushes every output stream. This is needed because _Exit skips atexit
  // handlers and need not flush buffered output.
  std::fflush(nullptr);
  std::_Exit(code);
}

int run_application(const LaunchOptions& options) {
  // After a restart the process's children are those of the image it replaced.
  platform::plugins::adopt_leftover_children();
  platform::AppBuilder builder;
  builder.plugin(platform::plugins::make_opener_plugin())
      .plugin(platform::plugins::make_clipboard_plugin())
      .plugin(platform::plugins::make_updater_plugin())
      .plugin(platform::plugins::make_process_plugin())
      .plugin(platform::plugins::make_dialog_plugin());
  builder.on_window_event(exit_when_main_window_destroyed);
  builder.manage(std::make_shared<SessionState>(options.service_site));
  builder.manage(std::make_shared<TimesheetCaptureState>());
  builder.manage(std::make_shared<ScrollState>());
  builder.invoke_handler(dispatch_command);
  // Runs after the application's own registrations, so a test host that manages one of the three
  // state types again ends the process.
  if (options.extend_builder) options.extend_builder(builder);

  platform::AppContext context = build_context(options);

  // build is rvalue-qualified and moves the builder's parts out, so the builder is not used after
  // this.
  auto app = std::move(builder).build(std::move(context));
  if (!app) fatal("error while running application: " + app.error().text);
  // The handle is given before run, so a test host can reach the application before the event loop
  // starts.
  if (options.on_built) options.on_built((*app)->handle());
  return (*app)->run();
}

}  // namespace dorvale
