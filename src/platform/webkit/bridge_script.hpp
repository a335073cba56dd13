#pragma once

#include <jsc/jsc.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/json.hpp"
#include "platform/result.hpp"

namespace dorvale::platform::webkit {

/// The page-side bridge, injected at document start into the top frame of every page, in the
/// world where the window's bridge lives. It defines `window.__NATIVE_BRIDGE__`:
///   core.invoke(command, args) -> promise of the command's answer (rejects with its error text)
///   event.on(name, handler) -> id, event.off(id)
///   __deliver(name, payload): called by the native side to hand an event to the handlers.
/// Every message it posts carries `key`, which only this script knows: a frame that posts
/// into the channel on its own (another frame of the page, say) cannot pass for the bridge.
/// Where the window also has the script channel, the bridge pulls the native side's scripts
/// through it and runs them (see ScriptDelivery).
std::string bridge_script(std::string_view key);

/// The script message channel through which the bridge pulls the native side's scripts. Only
/// windows whose bridge lives in a world of its own have it.
inline constexpr std::string_view kScriptChannel = "dorvale-scripts";

/// One pull of the script channel: {bridgeKey, document, first, page}.
struct ScriptPull {
  std::string document;
  bool first = false;
  std::string page;  // the URL of the pulling document
};

/// Reads a posted pull; none when it lacks the window's bridge key or is not of that shape.
std::optional<ScriptPull> read_script_pull(JSCValue* message, std::string_view key);

/// A fresh random key for one window's bridge (hexadecimal text).
std::string new_bridge_key();

/// Whether a posted message carries the window's bridge key.
bool carries_bridge_key(const Json& message, std::string_view key);

/// Reads the JSON text of a message posted into the channel: as `read_message_text` does when
/// the message carries `key`. One that does not is not built: its text is checked as a whole
/// and only what its refusal names is read, so that it is refused with the answer the whole
/// message would get. What comes back is then the refusal of a message that nests too deeply,
/// null for anything else but an object, else an object that holds at most the message's
/// `command`, when that is a string.
Result<Json> read_posted_message(std::string_view text, std::string_view key);

}  // namespace dorvale::platform::webkit
