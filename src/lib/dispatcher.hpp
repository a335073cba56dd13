#pragma once

#include "platform/app_handle.hpp"
#include "platform/invocation.hpp"
#include "platform/window.hpp"

namespace dorvale {

/// The application's command handler. True when the name is one of the sixteen own commands
/// (the call is then answered through its responder, by the dispatcher or by the task that it
/// started); false, with nothing answered, for any other name.
bool dispatch_command(platform::Invocation invocation);

/// The window-event handler: the destruction of the window labelled "main" ends the
/// application with exit code 0; every other event is ignored.
void exit_when_main_window_destroyed(platform::AppHandle& app, platform::Window& window,
                                     platform::WindowEvent event);

}  // namespace dorvale
