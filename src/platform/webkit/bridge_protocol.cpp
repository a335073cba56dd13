/*
 * Implements the native side of the page bridge protocol. It turns posted text into JSON under a
 * depth limit, checks that the message is a call with a string command, splits "plugin:" names
 * into plugin and operation, and writes the answers and event scripts sent back to a page. Page
 * URLs are built and recognised against the application origin, or against a development server
 * base with its trailing slashes dropped. Origins are compared by the scheme, host and port that
 * GLib's URI parser reports.
 */
#include "platform/webkit/bridge_protocol.hpp"

#include <glib.h>

#include <utility>

#include "platform/gobject_ptr.hpp"
#include "platform/json_scanner.hpp"
#include "platform/json_surrogates.hpp"
#include "platform/page_url.hpp"

namespace dorvale::platform::webkit {
namespace {

std::string_view trim_trailing_slashes(std::string_view text) {
  while (!text.empty() && text.back() == '/') text.remove_suffix(1);
  return text;
}

struct Origin {
  std::string scheme;
  std::string host;
  int port = -1;
  friend bool operator==(const Origin&, const Origin&) = default;
};

std::optional<Origin> origin_of(std::string_view url) {
  const auto parsed = parse_page_url(url);
  if (!parsed) return std::nullopt;
  GUri* uri = parsed.value().get();
  const char* host = g_uri_get_host(uri);
  // A URL without a host gets an empty host, so two host-less URLs with the same scheme and port
  // count as one origin.
  return Origin{g_uri_get_scheme(uri), host != nullptr ? host : "", g_uri_get_port(uri)};
}

}  // namespace

bool same_origin(std::string_view a, std::string_view b) {
  const auto first = origin_of(a);
  const auto second = origin_of(b);
  // If either URL fails to parse, the answer is false, even when both texts are identical.
  return first && second && *first == *second;
}

std::string too_deep_message_error() {
  return "invalid command message: nested more than " + std::to_string(kMaxMessageDepth) +
         " levels deep";
}

Result<Json> read_message_text(std::string_view text) {
  return read_mended_message_text(replace_lone_surrogates(text));
}

Result<Json> read_mended_message_text(std::string_view json) {
  if (auto message = parse_json_value(json, kMaxMessageDepth)) return std::move(*message);
  // When parsing fails, this check decides whether the refusal is the depth error; any other
  // failure reads as JSON null, which parse_command_message then refuses as not an object.
  if (nests_deeper_than(json, kMaxMessageDepth)) return Error{too_deep_message_error()};
  return Json();
}

Result<CommandCall> parse_command_message(const Json& message) {
  if (!message.is_object()) return Error{"invalid command message: expected an object"};
  const auto command = message.find("command");
  if (command == message.end() || !command->is_string()) {
    return Error{"invalid command message: `command` must be a string"};
  }
  // Arguments are looked up by key; arguments that are no object have no keys.
  Json args = Json::object();
  // For example, {"command":"x","args":[1]} yields args {}.
  if (const auto given = message.find("args"); given != message.end() && given->is_object()) {
    args = *given;
  }
  return CommandCall{command->get<std::string>(), std::move(args)};
}

std::optional<PluginCommand> split_plugin_command(std::string_view command) {
  constexpr std::string_view prefix = "plugin:";
  if (!command.starts_with(prefix)) return std::nullopt;
  command.remove_prefix(prefix.size());
  const auto bar = command.find('|');
  // "plugin:fs|read" gives {"fs","read"}, while "plugin:|read", "plugin:fs|" and "plugin:fs" give
  // none. Only the first bar splits, so "plugin:a|b|c" gives operation "b|c".
  if (bar == std::string_view::npos || bar == 0 || bar + 1 == command.size()) {
    return std::nullopt;
  }
  return PluginCommand{std::string(command.substr(0, bar)), std::string(command.substr(bar + 1))};
}

std::string not_allowed_error(std::string_view command) {
  return "Command " + std::string(command) + " not allowed by ACL";
}

std::string not_found_error(std::string_view command) {
  return "Command " + std::string(command) + " not found";
}

std::string to_json_text(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string reply_envelope(bool ok, const Json& value_or_error) {
  Json envelope = Json::object();
  envelope["ok"] = ok;
  // Exactly one of "value" and "error" is written, chosen by `ok`.
  envelope[ok ? "value" : "error"] = value_or_error;
  return to_json_text(envelope);
}

std::string app_page_url(std::string_view page, std::string_view dev_server_url) {
  while (page.starts_with('/')) page.remove_prefix(1);
  const std::string_view base =
      dev_server_url.empty() ? kAppOrigin : trim_trailing_slashes(dev_server_url);
  return std::string(base) + "/" + std::string(page);
}

bool is_local_page(std::string_view uri, std::string_view dev_server_url) {
  if (uri.starts_with(std::string(kAppOrigin) + "/")) return true;
  if (dev_server_url.empty()) return false;
  const std::string_view base = trim_trailing_slashes(dev_server_url);
  // Without this check, a dev server URL made only of slashes would turn every URI that starts
  // with "/" into a local page.
  if (base.empty()) return false;
  return uri == base || uri.starts_with(std::string(base) + "/");
}

std::string event_delivery_script(std::string_view event, const Json& payload) {
  // The guard makes the script do nothing on a page without the bridge, and the trailing undefined
  // makes the evaluation's value undefined whatever __deliver returns. Both spliced texts are
  // JSON, which is valid as a JavaScript expression.
  return "window.__NATIVE_BRIDGE__ && window.__NATIVE_BRIDGE__.__deliver(" +
         to_json_text(Json(std::string(event))) + ", " + to_json_text(payload) + "), undefined";
}

}  // namespace dorvale::platform::webkit
