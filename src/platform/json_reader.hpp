#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json.hpp"
#include "platform/result.hpp"

// Typed reading of JSON values with the reader's own wording of what went wrong
// ("invalid type: integer `1`, expected a string", "missing field `kind`", ...).
namespace dorvale::platform::json_reader {

/// How the reader names a value in its messages: "null", "boolean `true`", "integer `256`",
/// "floating point `1.5`", "string \"abc\"", "sequence", "map".
std::string describe(const Json& value);

/// A text as a double-quoted literal: backslash and double quote escaped, tab, carriage return,
/// line feed and NUL by their short escapes, every other control character (C0, DEL and C1) as
/// \u{..} in lower-case hexadecimal; everything else as it is.
std::string double_quoted_literal(std::string_view text);

std::string invalid_type(const Json& value, std::string_view expected);
std::string invalid_value(const Json& value, std::string_view expected);
std::string invalid_length(std::size_t length, std::string_view expected);
std::string missing_field(std::string_view field);
std::string duplicate_field(std::string_view field);
/// "unknown variant `x`, expected `a` or `b`" (one name: "expected `a`"; more: "one of `a`, `b`,
/// `c`").
std::string unknown_variant(std::string_view variant,
                            std::initializer_list<std::string_view> expected);

Result<std::string> read_string(const Json& value);
Result<bool> read_bool(const Json& value);
Result<std::uint8_t> read_u8(const Json& value);
Result<std::vector<std::string>> read_string_list(const Json& value);

}  // namespace dorvale::platform::json_reader
