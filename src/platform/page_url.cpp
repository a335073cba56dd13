/*
 * Rewrites every "%" that does not start a two-hex-digit escape as "%25", then parses the result
 * with GLib's strict URI parser, whose error message becomes the failure text.
 */
#include "platform/page_url.hpp"

#include <glib.h>

namespace dorvale::platform {
namespace {

bool begins_escape(std::string_view text, std::size_t at) {
  return at + 2 < text.size() && g_ascii_isxdigit(text[at + 1]) && g_ascii_isxdigit(text[at + 2]);
}

}  // namespace

std::string escape_stray_percents(std::string_view url) {
  std::string escaped;
  escaped.reserve(url.size());
  for (std::size_t at = 0; at < url.size(); ++at) {
    escaped += url[at];
    // For "100%" the "%" at index 3 has no two characters after it, so "25" is appended and the
    // output is "100%25".
    if (url[at] == '%' && !begins_escape(url, at)) escaped += "25";
  }
  return escaped;
}

Result<GUriPtr> parse_page_url(std::string_view url) {
  const std::string text = escape_stray_percents(url);
  GError* raw_error = nullptr;
  GUriPtr uri(g_uri_parse(text.c_str(), G_URI_FLAGS_ENCODED, &raw_error));
  const GErrorPtr error(raw_error);
  if (!uri) return Error{error ? std::string(error->message) : std::string("invalid URL")};
  return uri;
}

}  // namespace dorvale::platform
