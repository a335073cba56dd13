#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json.hpp"
#include "platform/result.hpp"

// The native half of the page bridge's message protocol: what a page may post, how commands
// are named, how answers travel back, and which pages count as the application's own.
namespace dorvale::platform::webkit {

/// The scheme and origin of the application's own pages.
inline constexpr std::string_view kAppScheme = "dorvale";
inline constexpr std::string_view kAppOrigin = "dorvale://localhost";
/// The script message channel through which the bridge posts its calls.
inline constexpr std::string_view kBridgeChannel = "dorvale";
/// The isolated script world of the bridge in windows that show outside pages.
inline constexpr std::string_view kBridgeWorld = "dorvale-bridge";

/// One call as a page posts it: `{command, args}`.
struct CommandCall {
  std::string command;
  Json args;  // always an object
};

/// No command's message nests deeper than a few levels. Deeper ones are refused unbuilt: copying
/// a value recurses once per level, and a page may send any depth.
inline constexpr std::size_t kMaxMessageDepth = 64;

/// The refusal of a message that nests deeper than `kMaxMessageDepth`.
std::string too_deep_message_error();

/// Reads the JSON text of a posted message. An unpaired UTF-16 surrogate, which a page's
/// strings may hold, is read as U+FFFD; text that is no JSON gives null. JSON text that nests
/// deeper than `kMaxMessageDepth` is refused with `too_deep_message_error()`.
Result<Json> read_message_text(std::string_view text);
/// The same for text whose unpaired surrogates have been replaced already.
Result<Json> read_mended_message_text(std::string_view json);

/// Reads a posted message. Anything but an object with a string `command` is refused with a
/// text that says what is wrong. `args` that are missing or not an object carry no arguments:
/// the call goes on to the permission check and the command's own argument checks.
Result<CommandCall> parse_command_message(const Json& message);

/// "plugin:<name>|<operation>" split into its two parts; none for any other name.
struct PluginCommand {
  std::string plugin;
  std::string operation;
};
std::optional<PluginCommand> split_plugin_command(std::string_view command);

std::string not_allowed_error(std::string_view command);
std::string not_found_error(std::string_view command);

/// The answer a page's bridge settles from: {"ok":true,"value":...} or {"ok":false,"error":"..."}.
std::string reply_envelope(bool ok, const Json& value_or_error);

/// JSON text; text that is not valid UTF-8 is replaced rather than failing.
std::string to_json_text(const Json& value);

/// The URL of an application page ("index.html"): on the application scheme, or on the
/// development server when one is configured.
std::string app_page_url(std::string_view page, std::string_view dev_server_url);

/// Whether a web view URI is one of the application's own pages.
bool is_local_page(std::string_view uri, std::string_view dev_server_url);

/// The script that hands an event to the page's bridge.
std::string event_delivery_script(std::string_view event, const Json& payload);

}  // namespace dorvale::platform::webkit

namespace dorvale::platform::webkit {

/// Whether two URLs share scheme, host and port; URLs that do not parse share nothing.
bool same_origin(std::string_view a, std::string_view b);

}  // namespace dorvale::platform::webkit
