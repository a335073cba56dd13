/*
 * Builds the page-side bridge script from a template, splicing in the channel names and a
 * per-window key, and reads what that script posts back. Messages on the command channel arrive as
 * text: read_posted_message scans only their head (the command and bridgeKey members). It builds
 * the whole value only when the key matches; otherwise it answers with a reduced object that gets
 * the same refusal as the full message. Pulls on the script channel arrive as JSC values, and
 * read_script_pull accepts them only when they carry the key and have the expected member types.
 * new_bridge_key supplies the key that bridge_script embeds and that these readers compare
 * against.
 */
#include "platform/webkit/bridge_script.hpp"

#include <cstdint>
#include <optional>
#include <random>

#include "platform/gobject_ptr.hpp"
#include "platform/json_scanner.hpp"
#include "platform/json_surrogates.hpp"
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
  const stringify = JSON.stringify;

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
        // As JSON text: the page's process writes it, and the native side reads one string
        // instead of having the engine rebuild every member of the message on its main thread.
        return new Promise((resolve) => resolve(post(stringify(message)))).then(settle, (error) => {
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

  // Where the window has a script channel, the native side's scripts come through it rather
  // than as evaluations, which the engine runs as gestures of the user: one call stays pending
  // there, and its answer is the scripts to run here, in order (an array), or null once this
  // document is no longer the one the window shows. Each document, and each return from the
  // back-forward cache, pulls under a token of its own; its first pull names the page, so that
  // the native side can tell the window's own page from a pop-up that shares its content (a
  // pop-up with an opener does not pull at all).
  const scriptChannel = handlers[@SCRIPTS@];
  if (!scriptChannel) return;
  const pullScripts = scriptChannel.postMessage.bind(scriptChannel);
  const evaluate = eval;  // called by another name: global code, as an evaluation runs
  // The scripts run in a task of their own, never in whatever task happens to settle the
  // answer (which may carry a gesture of the user), and the next pull leaves from there.
  const tasks = new MessageChannel();
  let current = "";
  let next = null;
  tasks.port1.onmessage = () => {
    if (next === null) return;
    const { token, scripts } = next;
    next = null;
    if (token !== current) return;
    for (const script of scripts) {
      try {
        evaluate(script);
      } catch {
        // A script's failure, like its value, is its own.
      }
    }
    pull(token, false);
  };
  const pull = (token, first) => {
    const message = { @MEMBER@: @KEY@, document: token, first, page: location.href };
    pullScripts(message).then((answer) => {
      if (token !== current) return;
      let scripts;
      try {
        scripts = JSON.parse(answer);
      } catch {
        return;
      }
      if (!Array.isArray(scripts)) return;
      next = { token, scripts };
      tasks.port2.postMessage(null);
    }, () => {});
  };
  const begin = () => {
    if (window.opener !== null) return;
    current = Array.from(crypto.getRandomValues(new Uint32Array(4)), (n) => n.toString(16)).join("-");
    pull(current, true);
  };
  // Only the engine's own event counts: the page can dispatch one of its own at the window,
  // and that reaches this listener too. The listener is the window's first, so no listener of
  // the page can stop the engine's event before it gets here.
  window.addEventListener("pageshow", (event) => {
    if (event.isTrusted && event.persisted) begin();
  }, true);
  begin();
})();
)JS";

// Each search resumes after the inserted value, so a value that itself contains the marker is not
// spliced again. Every occurrence is replaced: @MEMBER@ and @KEY@ each stand in both the invoke
// and the pull message literals.
void splice(std::string& script, std::string_view marker, const std::string& value) {
  for (auto at = script.find(marker); at != std::string::npos;
       at = script.find(marker, at + value.size())) {
    script.replace(at, marker.size(), value);
  }
}

}  // namespace

std::string bridge_script(std::string_view key) {
  std::string script(kTemplate);
  // Channel names and the key go in as JSON strings, which are valid quoted JavaScript literals;
  // the member name goes in bare, as an identifier key of the object literals.
  splice(script, "@CHANNEL@", to_json_text(Json(std::string(kBridgeChannel))));
  splice(script, "@SCRIPTS@", to_json_text(Json(std::string(kScriptChannel))));
  splice(script, "@MEMBER@", std::string(kKeyMember));
  splice(script, "@KEY@", to_json_text(Json(std::string(key))));
  return script;
}

std::string new_bridge_key() {
  std::random_device source;
  constexpr std::string_view digits = "0123456789abcdef";
  std::string key;
  // Eight 32-bit draws of eight hex digits each give a key of 64 characters, with each word's
  // nibbles taken lowest first.
  for (int word = 0; word < 8; ++word) {
    std::uint32_t bits = source();
    for (int nibble = 0; nibble < 8; ++nibble, bits >>= 4) key.push_back(digits[bits & 0xfU]);
  }
  return key;
}

bool carries_bridge_key(const Json& message, std::string_view key) {
  if (!message.is_object()) return false;
  const auto given = message.find(kKeyMember);
  // A key that is missing, not a string, or different in any character is refused.
  return given != message.end() && given->is_string() && given->get<std::string>() == key;
}

std::optional<ScriptPull> read_script_pull(JSCValue* message, std::string_view key) {
  if (!jsc_value_is_object(message)) return std::nullopt;
  const std::string member(kKeyMember);
  // Each property lookup yields a reference that is held here, so it is released on every return
  // path below.
  const auto given = adopt(jsc_value_object_get_property(message, member.c_str()));
  const auto document = adopt(jsc_value_object_get_property(message, "document"));
  const auto first = adopt(jsc_value_object_get_property(message, "first"));
  const auto page = adopt(jsc_value_object_get_property(message, "page"));
  // A property that is absent comes back as undefined and fails these type checks, so a pull
  // missing any member is refused.
  if (!jsc_value_is_string(given.get()) || !jsc_value_is_string(document.get()) ||
      !jsc_value_is_boolean(first.get()) || !jsc_value_is_string(page.get())) {
    return std::nullopt;
  }
  // The key is compared only after the shape checks, and its text is compared whole.
  if (take_string(jsc_value_to_string(given.get())) != key) return std::nullopt;
  return ScriptPull{take_string(jsc_value_to_string(document.get())),
                    jsc_value_to_boolean(first.get()) != FALSE,
                    take_string(jsc_value_to_string(page.get()))};
}

namespace {

/// The members of a posted message that name its command and who posted it, when they are
/// strings.
struct MessageHead {
  // Empty when the member is absent, or when its last value is not a string.
  std::optional<std::string> command;
  std::optional<std::string> key;
};

/// The head of the object that `json` holds, its other members checked by the grammar and the
/// depth limit but passed over unbuilt. Nothing when the text is no such object. A member given
/// twice counts with its later value, as in a built message.
std::optional<MessageHead> read_message_head(std::string_view json) {
  JsonScanner scanner(json);
  if (!scanner.take('{')) return std::nullopt;
  MessageHead head;
  if (!scanner.take('}')) {
    do {
      const auto name = scanner.read_string();
      if (!name || !scanner.take(':')) return std::nullopt;
      // Only "command" and the key member are read; every other member's value is checked and
      // skipped.
      std::optional<std::string>* slot = *name == "command"    ? &head.command
                                         : *name == kKeyMember ? &head.key
                                                               : nullptr;
      // A string value is read into its slot, replacing any earlier value of the same member.
      if (slot != nullptr && scanner.peek() == '"') {
        *slot = scanner.read_string();
        if (!*slot) return std::nullopt;
        continue;
      }
      // A later value that is not a string clears an earlier string: {"command":"a","command":1}
      // leaves no command, as a built message would keep only the 1.
      if (slot != nullptr) slot->reset();
      // The message object is the first level.
      if (!scanner.skip_value(kMaxMessageDepth - 1)) return std::nullopt;
    } while (scanner.take(','));
    // After the last member the closing brace must follow; a trailing comma fails, because the
    // next member name is then not a string.
    if (!scanner.take('}')) return std::nullopt;
  }
  // Any text after the object means no head at all.
  if (!scanner.at_end()) return std::nullopt;
  return head;
}

}  // namespace

Result<Json> read_posted_message(std::string_view text, std::string_view key) {
  // The text is mended once, so the head scan and the full read see the same characters.
  const std::string json = replace_lone_surrogates(text);
  const auto head = read_message_head(json);
  // Read as `read_message_text` reads it, from the text already mended.
  if (head && head->key == key) return read_mended_message_text(json);
  // With no head, the text may still be too deep, so the depth refusal is checked before
  // everything else falls back to null.
  if (!head && nests_deeper_than(json, kMaxMessageDepth)) {
    return Error{too_deep_message_error()};
  }
  // A message the library would not build at all reads as null, like any text that is no JSON.
  if (!head || !Json::accept(json.begin(), json.end())) return Json();
  // For example, a keyless {"command":"plugin:fs|read","args":{...}} becomes
  // {"command":"plugin:fs|read"}, which is enough for its refusal to name the command; a keyless
  // message without a string command becomes {}.
  Json refused = Json::object();
  if (head->command) refused["command"] = *head->command;
  return refused;
}

}  // namespace dorvale::platform::webkit
