// The bridge's message reader through the permission check. The first input byte picks the
// calling window, the first line after it is the URL of the page the window shows, and the rest
// is the message text as the page's bridge posts it (JSON from the page's script engine, so no
// number beyond a double). The message is read as the window reads it; a JSON text that nests
// no deeper than the window builds must reach the call reader, one that nests deeper (and
// nothing else) is refused as nested too deeply, and an object with a string `command` is a
// call. Read with the window's bridge key, a message that carries the key is read whole, and
// any other one, read only as far as its refusal needs, gets the refusal its whole text gets.
// The call then passes the permission check exactly when the grants say: the main window's own
// pages call the own commands and the framework services; the service window's two report
// commands come from its own pages or from the service's https pages on the default port;
// nothing else passes.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "config/app_config.hpp"
#include "config/command_permissions.hpp"
#include "lib/utf8_text.hpp"
#include "platform/json.hpp"
#include "platform/permissions.hpp"
#include "platform/webkit/bridge_protocol.hpp"
#include "platform/webkit/bridge_script.hpp"
#include "tests/fuzz/fuzz_support.hpp"
#include "tests/fuzz/json_grammar.hpp"

namespace {

using dorvale::fuzz::require;
using dorvale::platform::Json;
namespace webkit = dorvale::platform::webkit;

constexpr std::string_view SERVICE_WINDOW = "crowdworks-browser";
/// The bridge key of the window the message is posted in (the seeds name it).
constexpr std::string_view BRIDGE_KEY = "0f1e2d3c";
constexpr std::string_view WINDOWS[] = {dorvale::MAIN_WINDOW_LABEL, SERVICE_WINDOW, "other"};

const dorvale::platform::PermissionModel& model() {
  static const dorvale::platform::PermissionModel permissions(
      dorvale::resolved_grants(dorvale::ServiceSite{}));
  return permissions;
}

const std::set<std::string>& main_window_commands() {
  static const std::set<std::string> names = [] {
    std::set<std::string> all;
    for (const auto& permission : dorvale::app_permission_manifest().permissions) {
      all.insert(permission.commands.begin(), permission.commands.end());
    }
    all.erase("report_timesheet_html");
    all.erase("report_scroll_complete");
    for (const auto& service : dorvale::main_window_service_commands()) all.insert(service);
    return all;
  }();
  return names;
}

bool is_report_command(std::string_view command) {
  return command == "report_timesheet_html" || command == "report_scroll_complete";
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return ascii_lower(x) == ascii_lower(y);
         });
}

/// The authority of an "https://" URL (scheme in any case), or nothing.
std::optional<std::string_view> https_authority(std::string_view url) {
  if (url.size() < 8 || !equals_ignoring_case(url.substr(0, 8), "https://")) return std::nullopt;
  const auto rest = url.substr(8);
  return rest.substr(0, rest.find_first_of("/?#"));
}

/// Whether the URL could be a page of the service: https, host crowdworks.jp (any case, any
/// user information before it), port 443 or none. Everything the check lets through is one.
bool may_be_service_page(std::string_view url) {
  auto authority = https_authority(url);
  if (!authority) return false;
  if (const auto at = authority->rfind('@'); at != std::string_view::npos) {
    authority = authority->substr(at + 1);
  }
  const auto colon = authority->find(':');
  const auto host = authority->substr(0, colon);
  if (!equals_ignoring_case(host, "crowdworks.jp")) return false;
  if (colon == std::string_view::npos) return true;
  const auto port = authority->substr(colon + 1);
  if (port.empty()) return true;
  if (port.find_first_not_of("0123456789") != std::string_view::npos) return false;
  return port.find_first_not_of('0') != std::string_view::npos &&
         port.substr(port.find_first_not_of('0')) == "443";
}

/// Whether the URL is plainly a page of the service: "https://crowdworks.jp", optionally
/// ":443", then a path, query and fragment of ordinary URL characters, bare "%" included.
/// Every such page passes the check.
bool is_plain_service_page(std::string_view url) {
  constexpr std::string_view base = "https://crowdworks.jp";
  if (!url.starts_with(base)) return false;
  auto rest = url.substr(base.size());
  if (rest.starts_with(":443")) rest.remove_prefix(4);
  if (rest.empty()) return true;
  if (rest.front() != '/') return false;
  constexpr std::string_view ordinary =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~!$&'()*+,;=:@/%";
  bool in_query = false;
  bool in_fragment = false;
  for (const char c : rest) {
    if (c == '?' && !in_fragment) {
      in_query = true;
      continue;
    }
    if (c == '#' && !in_fragment) {
      in_fragment = true;
      continue;
    }
    if (c == '?' && (in_query || in_fragment)) continue;
    if (ordinary.find(c) == std::string_view::npos) return false;
  }
  return true;
}

/// The answer to a message that does not carry the window's key.
std::string refusal(const dorvale::platform::Result<Json>& read) {
  if (!read) return read.error().text;
  const auto call = webkit::parse_command_message(read.value());
  return call ? webkit::not_allowed_error(call->command) : call.error().text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view window = WINDOWS[data[0] % std::size(WINDOWS)];
  const auto rest = dorvale::fuzz::text_of(data + 1, size - 1);
  const auto line_end = rest.find('\n');
  if (line_end == std::string_view::npos) return 0;
  const std::string url(rest.substr(0, line_end));
  // The web view reports its URI as a C string: it never holds a NUL.
  if (url.find('\0') != std::string::npos) return 0;
  const std::string text(rest.substr(line_end + 1));

  const auto read = webkit::read_message_text(text);
  dorvale::fuzz::JsonFacts facts;
  const bool json_text = dorvale::fuzz::is_json_text(text, &facts);
  require(read.ok() || (json_text && facts.depth > webkit::kMaxMessageDepth),
          "a message was refused as too deep that is not");
  if (json_text && facts.depth > webkit::kMaxMessageDepth) {
    require(!read.ok() && read.error().text == webkit::too_deep_message_error(),
            "a message nested too deeply was not refused as such");
  }
  const auto posted = webkit::read_posted_message(text, BRIDGE_KEY);
  if (!read) {
    require(refusal(posted) == refusal(read),
            "a message nested too deeply got another answer when posted");
    return 0;
  }
  const Json& message = read.value();
  if (json_text && !facts.large_number && facts.depth <= webkit::kMaxMessageDepth &&
      dorvale::is_valid_utf8(text)) {
    require(!message.is_null() || text.find("null") != std::string::npos,
            "a JSON message did not reach the call reader");
  }

  if (webkit::carries_bridge_key(message, BRIDGE_KEY)) {
    require(posted.ok() && posted.value() == message,
            "a message with the window's key was not read whole");
  } else {
    require((!posted.ok() || !webkit::carries_bridge_key(posted.value(), BRIDGE_KEY)) &&
                refusal(posted) == refusal(read),
            "a message without the window's key got another answer than its whole text");
  }

  const auto call = webkit::parse_command_message(message);
  const bool is_call =
      message.is_object() && message.contains("command") && message["command"].is_string();
  if (!call) {
    require(!is_call, "a message with a string command was not read as a call");
    return 0;
  }
  require(is_call, "a message without a string command was read as a call");
  require(call->command == message["command"].get<std::string>(), "the call names another command");

  const dorvale::platform::PageOrigin origin{webkit::is_local_page(url, ""), url};
  require(origin.local == url.starts_with("dorvale://localhost/"),
          "the application's own pages are not told apart from others");
  const bool allowed = model().allows(call->command, window, window, origin);
  if (window == dorvale::MAIN_WINDOW_LABEL) {
    require(allowed == (origin.local && main_window_commands().contains(call->command)),
            "the main window's grants answered wrongly");
  } else if (window == SERVICE_WINDOW) {
    if (allowed) {
      require(is_report_command(call->command) && (origin.local || may_be_service_page(url)),
              "the service window passed a call that its grants do not allow");
    } else {
      require(!is_report_command(call->command) || !(origin.local || is_plain_service_page(url)),
              "a report from the service's own page was refused");
    }
  } else {
    require(!allowed, "a window without grants passed the check");
  }

  // The answer to the call travels back as JSON text that reads as the answered value.
  const Json answered = Json::parse(webkit::reply_envelope(true, call->args), nullptr, false);
  require(answered.is_object() && answered["value"] == call->args,
          "the answer's envelope does not carry the value");
  return 0;
}
