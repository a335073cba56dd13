#pragma once

#include <glib.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/invocation.hpp"
#include "platform/plugin.hpp"

namespace dorvale::test {

/// Runs the GTK main context until `done` answers true or the deadline passes; answers
/// whether `done` became true.
inline bool pump_until(const std::function<bool()>& done,
                       std::chrono::seconds deadline = std::chrono::seconds(30)) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
  return true;
}

/// What a plugin call was answered with.
struct Answer {
  bool answered = false;
  bool ok = false;
  platform::Json value;
};

/// Calls one operation of a plugin as the window `window` would; the answer arrives later
/// when the plugin answers asynchronously.
inline std::shared_ptr<Answer> call_plugin(platform::Plugin& plugin, const std::string& operation,
                                           platform::Json args,
                                           const std::string& window = "main") {
  auto answer = std::make_shared<Answer>();
  platform::Invocation invocation;
  invocation.command = "plugin:" + plugin.name() + "|" + operation;
  invocation.args = std::move(args);
  invocation.window_label = window;
  invocation.webview_label = window;
  invocation.responder = platform::Responder([answer](bool ok, platform::Json value) {
    answer->answered = true;
    answer->ok = ok;
    answer->value = std::move(value);
  });
  plugin.handle(operation, std::move(invocation));
  return answer;
}

}  // namespace dorvale::test
