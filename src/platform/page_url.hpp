#pragma once

#include <string>
#include <string_view>

#include "platform/gobject_ptr.hpp"
#include "platform/result.hpp"

namespace dorvale::platform {

/// `url` with every "%" that does not begin an escape of two hex digits written as "%25".
/// Pages keep such URLs as they are ("?rate=100%", "#50%"); the escaped text reads the same
/// scheme, host, port and path under a strict URL parser.
std::string escape_stray_percents(std::string_view url);

/// Parses an absolute URL as a web view reports it. The parse is strict (RFC 3986, escapes left
/// as written) except that a stray "%" is read as the character itself; nothing else is fixed
/// up, so what counts as the host is exactly what a strict parse reads. A failure carries the
/// parser's own text.
Result<GUriPtr> parse_page_url(std::string_view url);

}  // namespace dorvale::platform
