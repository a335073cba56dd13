#include "platform/permissions.hpp"

#include <glib.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/page_url.hpp"

namespace dorvale::platform {
namespace {

/// Parses an absolute URL; none when it does not parse. Percent escapes stay as written, so
/// the path is compared the way it was sent; a stray "%" ("?rate=100%") does not spoil it.
GUriPtr parse_uri(std::string_view text) {
  auto parsed = parse_page_url(text);
  return parsed ? std::move(parsed).value() : GUriPtr();
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(g_ascii_tolower(c)); });
  return out;
}

/// The port a URL names, or its scheme's well-known port when it names none; none for a URL
/// that names no port on a scheme without a well-known one.
std::optional<int> effective_port(GUri* uri) {
  const int port = g_uri_get_port(uri);
  if (port >= 0) return port;
  const std::string_view scheme = g_uri_get_scheme(uri);
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  return std::nullopt;
}

/// What follows "scheme:" in a URL's text.
std::string_view after_scheme(std::string_view url) {
  const auto colon = url.find(':');
  return colon == std::string_view::npos ? std::string_view{} : url.substr(colon + 1);
}

bool matches_window(const PermissionGrant& grant, std::string_view window_label,
                    std::string_view webview_label) {
  const auto matches = [](const std::vector<std::string>& patterns, std::string_view label) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const std::string& pattern) { return glob_match(pattern, label); });
  };
  return matches(grant.windows, window_label) || matches(grant.webviews, webview_label);
}

bool matches_page(const PermissionGrant& grant, const PageOrigin& origin) {
  switch (grant.context) {
    case PermissionGrant::Context::Local:
      return origin.local;
    case PermissionGrant::Context::Remote:
      return !origin.local && url_pattern_match(grant.url_pattern, origin.url);
  }
  return false;
}

}  // namespace

PermissionModel::PermissionModel(std::map<std::string, std::vector<PermissionGrant>> grants)
    : grants_(std::move(grants)) {}

bool PermissionModel::allows(std::string_view command, std::string_view window_label,
                             std::string_view webview_label, const PageOrigin& origin) const {
  const auto entry = grants_.find(std::string(command));
  if (entry == grants_.end()) return false;
  return std::any_of(entry->second.begin(), entry->second.end(), [&](const PermissionGrant& grant) {
    return matches_window(grant, window_label, webview_label) && matches_page(grant, origin);
  });
}

bool glob_match(std::string_view pattern, std::string_view text) {
  std::size_t p = 0;
  std::size_t t = 0;
  // Where the last "*" was seen and how much of the text it has taken so far.
  std::optional<std::size_t> star;
  std::size_t star_text = 0;
  while (t < text.size()) {
    // A "*" is a wildcard even where the text holds a "*" too.
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_text = t;
    } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (star) {
      p = *star + 1;
      t = ++star_text;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool url_pattern_valid(std::string_view pattern) { return parse_uri(pattern) != nullptr; }

bool url_pattern_match(std::string_view pattern, std::string_view url) {
  const GUriPtr wanted = parse_uri(pattern);
  const GUriPtr given = parse_uri(url);
  if (!wanted || !given) return false;
  if (std::string_view(g_uri_get_scheme(wanted.get())) != g_uri_get_scheme(given.get())) {
    return false;
  }

  const char* wanted_host = g_uri_get_host(wanted.get());
  if (!wanted_host) {
    // "mailto:*": everything after the scheme is matched as one glob.
    return glob_match(after_scheme(pattern), after_scheme(url));
  }

  const char* given_host = g_uri_get_host(given.get());
  if (!given_host || !glob_match(ascii_lower(wanted_host), ascii_lower(given_host))) return false;
  // A pattern without a port means its scheme's well-known port, as an origin does.
  if (effective_port(wanted.get()) != effective_port(given.get())) return false;
  // A pattern without a path ("https://*") takes every path.
  const std::string_view wanted_path = g_uri_get_path(wanted.get());
  if (wanted_path.empty()) return true;
  std::string_view given_path = g_uri_get_path(given.get());
  if (given_path.empty()) given_path = "/";
  return glob_match(wanted_path, given_path);
}

}  // namespace dorvale::platform
