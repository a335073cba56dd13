#include <gio/gio.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/app.hpp"
#include "platform/gobject_ptr.hpp"
#include "platform/plugins/opener_scope.hpp"
#include "platform/plugins/plugin_args.hpp"
#include "platform/plugins/plugins.hpp"

namespace dorvale::platform::plugins {
namespace {

/// Hands an allowed URL to the desktop's default handler for its scheme; the web views never
/// load it.
class OpenerPlugin final : public Plugin {
 public:
  std::string name() const override { return "opener"; }

  Result<void> initialize(AppHandle& /*app*/, const AppContext& context) override {
    scope_ = context.config.opener_scope;
    return success();
  }

  void handle(const std::string& operation, Invocation invocation) override {
    if (operation != "open_url") {
      invocation.responder.reject(unknown_operation(name(), operation));
      return;
    }
    auto url = string_arg(invocation.args, "url", operation);
    if (!url) {
      invocation.responder.reject(url.error().text);
      return;
    }
    const auto allowed = check_opener_scope(scope_, url.value());
    if (!allowed) {
      invocation.responder.reject(allowed.error().text);
      return;
    }
    // The launch may take a moment (D-Bus activation, spawning a browser): the answer comes
    // from its completion, the main loop keeps running.
    auto pending = std::make_unique<Responder>(std::move(invocation.responder));
    g_app_info_launch_default_for_uri_async(allowed->c_str(), nullptr, nullptr, &launched,
                                            pending.release());
  }

 private:
  static void launched(GObject* /*source*/, GAsyncResult* result, gpointer data) {
    const std::unique_ptr<Responder> responder(static_cast<Responder*>(data));
    GError* raw_error = nullptr;
    if (g_app_info_launch_default_for_uri_finish(result, &raw_error)) {
      responder->resolve(nullptr);
      return;
    }
    const GErrorPtr error(raw_error);
    responder->reject(error_message(error.get(), "cannot open the URL"));
  }

  std::vector<std::string> scope_;
};

}  // namespace

std::unique_ptr<Plugin> make_opener_plugin() { return std::make_unique<OpenerPlugin>(); }

}  // namespace dorvale::platform::plugins
