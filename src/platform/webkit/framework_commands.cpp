// The framework's own commands: "plugin:app|version", "plugin:event|listen" and "|unlisten",
// "plugin:window|close", "|decline_close" and "|destroy". They act on the calling window.
#include <cstdint>
#include <string>

#include "platform/json_reader.hpp"
#include "platform/webkit/backend.hpp"

namespace dorvale::platform::webkit {
namespace {

// Gives text such as "invalid args `event` for command `plugin:event|listen`: ...", with the
// detail last.
std::string argument_error(std::string_view key, std::string_view command,
                           std::string_view detail) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
         "`: " + std::string(detail);
}

/// The argument `key` of a call, or the argument error that rejects it.
Result<const Json*> argument(const Invocation& invocation, std::string_view key) {
  // A missing key gives an error whose detail names the command and key once more.
  const auto found = invocation.args.find(key);
  if (found == invocation.args.end()) {
    return Error{argument_error(
        key, invocation.command,
        "command " + invocation.command + " missing required key " + std::string(key))};
  }
  // The pointer refers into the invocation's arguments, so it is valid only as long as the
  // invocation.
  return &*found;
}

Result<std::string> string_argument(const Invocation& invocation, std::string_view key) {
  auto value = argument(invocation, key);
  if (!value) return value.error();
  auto text = json_reader::read_string(**value);
  if (!text) return Error{argument_error(key, invocation.command, text.error().text)};
  return std::move(text).value();
}

Result<std::uint64_t> id_argument(const Invocation& invocation, std::string_view key) {
  auto value = argument(invocation, key);
  if (!value) return value.error();
  const Json& id = **value;
  // Unsigned and non-negative signed integers pass; -1, 2.5 or "3" are rejected as not being a
  // u64.
  if (id.is_number_unsigned()) return id.get<std::uint64_t>();
  if (id.is_number_integer() && id.get<std::int64_t>() >= 0) {
    return static_cast<std::uint64_t>(id.get<std::int64_t>());
  }
  return Error{argument_error(key, invocation.command, json_reader::invalid_type(id, "u64"))};
}

}  // namespace

bool Backend::handle_framework_command(WebWindow& window, const PluginCommand& command,
                                       const Invocation& invocation) {
  const Responder& responder = invocation.responder;
  const std::string& operation = command.operation;
  // For each of the three known plugins the command counts as handled, even when its operation is
  // unknown and rejected as not found; false only for other plugins, leaving them to the caller.
  if (command.plugin == "app") {
    if (operation == "version") {
      responder.resolve(context_.config.package.version);
    } else {
      responder.reject(not_found_error(invocation.command));
    }
    return true;
  }
  if (command.plugin == "event") {
    if (operation == "listen") {
      auto event = string_argument(invocation, "event");
      if (!event) {
        responder.reject(event.error().text);
        return true;
      }
      // The reply carries the new listener's id, which the page later passes to unlisten.
      responder.resolve(window.listeners().add(std::move(event).value()));
    } else if (operation == "unlisten") {
      auto event = string_argument(invocation, "event");
      if (!event) {
        responder.reject(event.error().text);
        return true;
      }
      const auto id = id_argument(invocation, "id");
      if (!id) {
        responder.reject(id.error().text);
        return true;
      }
      // An unknown id, or an id of another event, changes nothing and still resolves with null.
      window.listeners().remove(*event, *id);
      responder.resolve(nullptr);
    } else {
      responder.reject(not_found_error(invocation.command));
    }
    return true;
  }
  if (command.plugin == "window") {
    if (operation == "close") {
      // The call is answered before request_close runs, so the page has its reply whatever the
      // close does next.
      responder.resolve(nullptr);
      request_close(window);
    } else if (operation == "decline_close") {
      // The page keeps its window in answer to the close request numbered `request`.
      const auto request = id_argument(invocation, "request");
      // A missing or invalid request number rejects the call without telling the window anything.
      if (!request) {
        responder.reject(request.error().text);
        return true;
      }
      window.page_kept_window(*request);
      responder.resolve(nullptr);
    } else if (operation == "destroy") {
      // As with close, the reply goes out before destroy_window acts on the window.
      responder.resolve(nullptr);
      destroy_window(window);
    } else {
      responder.reject(not_found_error(invocation.command));
    }
    return true;
  }
  return false;
}

}  // namespace dorvale::platform::webkit
