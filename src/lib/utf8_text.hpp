#pragma once

#include <string>
#include <string_view>

namespace dorvale {

/// Whether `bytes` are well-formed UTF-8 (no overlong forms, no surrogates, nothing above
/// U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

/// `bytes` as UTF-8 text, every ill-formed part replaced by U+FFFD (one replacement per
/// maximal ill-formed subpart).
std::string to_valid_utf8(std::string_view bytes);

}  // namespace dorvale
