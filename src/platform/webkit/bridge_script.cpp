#include "platform/webkit/bridge_script.hpp"

#include "platform/webkit/bridge_protocol.hpp"

namespace dorvale::platform::webkit {
namespace {

// The channel name is spliced in where @CHANNEL@ stands.
constexpr std::string_view kTemplate = R"JS((() => {
  "use strict";
  if (window.__NATIVE_BRIDGE__) return;
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers["@CHANNEL@"];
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
        const message = { command, args: args === undefined ? {} : args };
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

}  // namespace

std::string bridge_script() {
  std::string script(kTemplate);
  constexpr std::string_view marker = "@CHANNEL@";
  const auto at = script.find(marker);
  script.replace(at, marker.size(), kBridgeChannel);
  return script;
}

}  // namespace dorvale::platform::webkit
