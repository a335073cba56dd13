/*
 * Gives each of the five plugin factories a plugin under that name whose every operation is
 * rejected with "plugin <name> cannot <operation> yet".
 */
#include <string>

#include "platform/plugins/plugins.hpp"

// Placeholders until the plugin services land: every operation answers an error.
namespace dorvale::platform::plugins {
namespace {

class PendingPlugin final : public Plugin {
 public:
  explicit PendingPlugin(std::string name) : name_(std::move(name)) {}
  std::string name() const override { return name_; }
  void handle(const std::string& operation, Invocation invocation) override {
    // Name and operation go in unquoted, e.g. "plugin dialog cannot open yet", and nothing is ever
    // resolved.
    invocation.responder.reject("plugin " + name_ + " cannot " + operation + " yet");
  }

 private:
  std::string name_;
};

}  // namespace

std::unique_ptr<Plugin> make_opener_plugin() { return std::make_unique<PendingPlugin>("opener"); }
std::unique_ptr<Plugin> make_clipboard_plugin() {
  return std::make_unique<PendingPlugin>("clipboard");
}
std::unique_ptr<Plugin> make_updater_plugin() { return std::make_unique<PendingPlugin>("updater"); }
std::unique_ptr<Plugin> make_process_plugin() { return std::make_unique<PendingPlugin>("process"); }
std::unique_ptr<Plugin> make_dialog_plugin() { return std::make_unique<PendingPlugin>("dialog"); }

}  // namespace dorvale::platform::plugins
