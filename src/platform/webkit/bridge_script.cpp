#include "platform/webkit/bridge_script.hpp"

#include <cstdint>
#include <random>

#include "platform/webkit/bridge_protocol.hpp"

namespace dorvale::platform::webkit {
namespace {

/// The message member that carries the bridge key.
constexpr std::string_view kKeyMember = "bridgeKey";

// The channel name (a JSON string), the key's member name and the key (a JSON string) are
// spliced in where @CHANNEL@, @MEMBER@ and @KEY@ stand.
constexpr std::string_view kTemplate = R"JS((() => {
  "use strict";
  if (window.__NATIVE_BRIDGE__) return;
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers[@CHANNEL@];
  if (!channel) return;
  const post = channel.postMessage.bind(channel);

  const errorText = (error) => {
    if (typeof error === "string") return error;
    if (error && typeof error.message === "string") return error.message;
    return String(error);
  };
  // The answer arrives as JSON text, so that objects keep the key order the native side wrote.
  const settle = (answer) => {
    let envelope;
    try {
      envelope = JSON.parse(answer);
    } catch {
      envelope = undefined;
    }
    if (envelope && envelope.ok === true) return envelope.value;
    throw envelope && typeof envelope.error === "string"
      ? envelope.error
      : "malformed answer from the native side";
  };

  const listeners = new Map();
  let nextListenerId = 1;

  const bridge = {
    core: Object.freeze({
      invoke(command, args) {
        const message = { command, args: args === undefined ? {} : args, @MEMBER@: @KEY@ };
        return new Promise((resolve) => resolve(post(message))).then(settle, (error) => {
          throw errorText(error);
        });
      },
    }),
    event: Object.freeze({
      on(event, handler) {
        const id = nextListenerId++;
        listeners.set(id, { event, handler });
        return id;
      },
      off(id) {
        listeners.delete(id);
      },
    }),
    __deliver(event, payload) {
      for (const listener of Array.from(listeners.values())) {
        if (listener.event !== event) continue;
        try {
          listener.handler(event, payload);
        } catch (error) {
          console.error(error);
        }
      }
    },
  };
  Object.defineProperty(window, "__NATIVE_BRIDGE__", {
    value: Object.freeze(bridge),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
)JS";

void splice(std::string& script, std::string_view marker, const std::string& value) {
  const auto at = script.find(marker);
  script.replace(at, marker.size(), value);
}

}  // namespace

std::string bridge_script(std::string_view key) {
  std::string script(kTemplate);
  splice(script, "@CHANNEL@", to_json_text(Json(std::string(kBridgeChannel))));
  splice(script, "@MEMBER@", std::string(kKeyMember));
  splice(script, "@KEY@", to_json_text(Json(std::string(key))));
  return script;
}

std::string new_bridge_key() {
  std::random_device source;
  constexpr std::string_view digits = "0123456789abcdef";
  std::string key;
  for (int word = 0; word < 8; ++word) {
    std::uint32_t bits = source();
    for (int nibble = 0; nibble < 8; ++nibble, bits >>= 4) key.push_back(digits[bits & 0xfU]);
  }
  return key;
}

bool carries_bridge_key(const Json& message, std::string_view key) {
  if (!message.is_object()) return false;
  const auto given = message.find(kKeyMember);
  return given != message.end() && given->is_string() && given->get<std::string>() == key;
}

}  // namespace dorvale::platform::webkit
