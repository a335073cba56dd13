/*
 * Parses a URL with the platform page-URL parser and copies the written-back text, host and path
 * out as plain strings.
 */
#include "session/service_url.hpp"

#include <glib.h>

#include "platform/gobject_ptr.hpp"
#include "platform/page_url.hpp"

namespace dorvale {
namespace {

// GLib gives null for an absent host or path, which becomes an empty string here.
std::string text_or_empty(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

platform::Result<ParsedUrl> parse_url(const std::string& text) {
  auto uri = platform::parse_page_url(text);
  if (!uri) return uri.error();
  GUri* parsed = uri.value().get();
  const std::string written = platform::take_string(g_uri_to_string(parsed));
  return ParsedUrl{written, text_or_empty(g_uri_get_host(parsed)),
                   text_or_empty(g_uri_get_path(parsed))};
}

}  // namespace dorvale
