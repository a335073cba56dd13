#pragma once

#include <string>

#include "platform/result.hpp"

namespace dorvale {

/// A URL as the URL parser read it. Percent-encoded characters are kept as they are; a "%"
/// that begins no escape ("?rate=100%") is read as itself and written back as "%25".
struct ParsedUrl {
  std::string text;  // the URL written back by the parser
  std::string host;  // empty when the URL has none
  std::string path;  // from the first "/", without query or fragment
};

/// Parses an absolute URL, strictly but for a stray "%" (scheme, host, port and path are read
/// exactly as a strict parse reads them); a failure carries the parser's own text.
platform::Result<ParsedUrl> parse_url(const std::string& text);

}  // namespace dorvale
