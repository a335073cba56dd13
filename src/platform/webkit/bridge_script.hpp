#pragma once

#include <string>

namespace dorvale::platform::webkit {

/// The page-side bridge, injected at document start into the top frame of every page, in the
/// world where the window's bridge lives. It defines `window.__NATIVE_BRIDGE__`:
///   core.invoke(command, args) -> promise of the command's answer (rejects with its error text)
///   event.on(name, handler) -> id, event.off(id)
///   __deliver(name, payload): called by the native side to hand an event to the handlers.
std::string bridge_script();

}  // namespace dorvale::platform::webkit
