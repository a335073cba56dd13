#include <memory>
#include <string>

#include "platform/plugins/plugin_args.hpp"
#include "platform/plugins/plugins.hpp"
#include "platform/plugins/process_image.hpp"

namespace dorvale::platform::plugins {
namespace {

/// Restarts the application by executing its executable again, with the arguments it was
/// started with, in place of the running process.
///
/// The image is read when the plugin is initialised, before an update can replace the file:
/// afterwards the same path names the new executable. The restart replaces the process
/// directly (exec) instead of ending the event loop first: the application keeps nothing that
/// needs flushing at exit (every command writes its files before it answers), the process id
/// stays, and every descriptor but the standard streams is closed by the exec, so the display
/// connection and the web views' helper processes end with the old image. Those processes stay
/// children of the process: the new image takes them over at start-up and collects them as
/// they end (`adopt_leftover_children`). When exec fails the application keeps running and the
/// call answers the error.
class ProcessPlugin final : public Plugin {
 public:
  std::string name() const override { return "process"; }

  Result<void> initialize(AppHandle& /*app*/, const AppContext& /*context*/) override {
    image_ = current_process_image();
    return success();
  }

  void handle(const std::string& operation, Invocation invocation) override {
    if (operation != "restart") {
      invocation.responder.reject(unknown_operation(name(), operation));
      return;
    }
    if (!image_) {
      invocation.responder.reject(image_.error().text);
      return;
    }
    auto restarted = exec_image(image_.value());
    invocation.responder.reject(restarted.ok() ? std::string("cannot restart")
                                               : restarted.error().text);
  }

 private:
  Result<ProcessImage> image_ = Error{"the process plugin was not initialised"};
};

}  // namespace

std::unique_ptr<Plugin> make_process_plugin() { return std::make_unique<ProcessPlugin>(); }

}  // namespace dorvale::platform::plugins
