/*
 * AppBuilder keeps every registration in a heap-held Parts, so the class can move without copying
 * them. build moves plugins, window-event handler, state registry and command handler into the
 * WebKit backend together with the context, and answers the backend as an App. Its error is passed
 * through unchanged.
 */
#include "platform/app.hpp"

#include <utility>

#include "platform/webkit/backend.hpp"

namespace dorvale::platform {

struct AppBuilder::Parts {
  std::vector<std::unique_ptr<Plugin>> plugins;
  WindowEventHandler on_window_event;
  // Created with the builder so that manage can register states before build.
  std::shared_ptr<StateRegistry> states = std::make_shared<StateRegistry>();
  // Until invoke_handler replaces it, every invocation is answered false.
  CommandHandler command_handler = [](const Invocation&) { return false; };
};

AppBuilder::AppBuilder() : parts_(std::make_unique<Parts>()) {}
AppBuilder::~AppBuilder() = default;
AppBuilder::AppBuilder(AppBuilder&&) noexcept = default;
AppBuilder& AppBuilder::operator=(AppBuilder&&) noexcept = default;

AppBuilder& AppBuilder::plugin(std::unique_ptr<Plugin> plugin) {
  parts_->plugins.push_back(std::move(plugin));
  return *this;
}

AppBuilder& AppBuilder::on_window_event(WindowEventHandler handler) {
  parts_->on_window_event = std::move(handler);
  return *this;
}

AppBuilder& AppBuilder::invoke_handler(CommandHandler handler) {
  parts_->command_handler = std::move(handler);
  return *this;
}

StateRegistry& AppBuilder::states() { return *parts_->states; }

Result<std::unique_ptr<App>> AppBuilder::build(AppContext context) && {
  // Every part is moved out, leaving parts_ hollow. This is why build is callable only on an
  // rvalue.
  webkit::BackendParts parts{std::move(parts_->plugins), std::move(parts_->on_window_event),
                             std::move(parts_->states), std::move(parts_->command_handler)};
  auto backend = webkit::Backend::build(std::move(parts), std::move(context));
  if (!backend) return backend.error();
  return std::unique_ptr<App>(std::move(backend).value());
}

}  // namespace dorvale::platform
