#include "platform/plugins/opener_scope.hpp"

#include <glib.h>

#include <algorithm>

#include "platform/permissions.hpp"

namespace dorvale::platform::plugins {
namespace {

/// The text with its scheme, if it begins with one (a letter, then letters, digits, "+", "-"
/// or ".", then ":"), in lower case; schemes are case-insensitive. The rest is left as it is.
std::string with_lower_case_scheme(std::string_view text) {
  std::string out(text);
  const auto colon = out.find(':');
  if (colon == std::string::npos || colon == 0 || !g_ascii_isalpha(out[0])) return out;
  const auto scheme_end = out.begin() + static_cast<std::ptrdiff_t>(colon);
  const bool is_scheme = std::all_of(out.begin(), scheme_end, [](char c) {
    return g_ascii_isalnum(c) || c == '+' || c == '-' || c == '.';
  });
  if (is_scheme) {
    std::transform(out.begin(), scheme_end, out.begin(), [](char c) { return g_ascii_tolower(c); });
  }
  return out;
}

}  // namespace

Result<std::string> check_opener_scope(const std::vector<std::string>& scope,
                                       std::string_view url) {
  const std::string compared = with_lower_case_scheme(url);
  const bool allowed =
      std::any_of(scope.begin(), scope.end(), [&compared](const std::string& pattern) {
        return glob_match(with_lower_case_scheme(pattern), compared);
      });
  if (!allowed) return Error{"Not allowed to open URL " + std::string(url)};
  return compared;
}

}  // namespace dorvale::platform::plugins
