#include "platform/json_surrogates.hpp"

#include <cstdint>
#include <optional>

#include "platform/utf16_escapes.hpp"

namespace dorvale::platform {
namespace {

constexpr std::string_view REPLACEMENT_ESCAPE = "\\ufffd";
constexpr std::string_view REPLACEMENT_BYTES = "\xEF\xBF\xBD";
/// "\uXXXX": a backslash, a "u" and four hex digits.
constexpr std::size_t ESCAPE_LENGTH = 6;
constexpr std::size_t ENCODED_SURROGATE_LENGTH = 3;

/// The code unit of the "\uXXXX" escape at `at`, if one begins there.
std::optional<std::uint32_t> escaped_unit(std::string_view text, std::size_t at) {
  if (at + ESCAPE_LENGTH > text.size() || text[at] != '\\' || text[at + 1] != 'u') {
    return std::nullopt;
  }
  return hex_code_unit(text.substr(at + 2));
}

/// The surrogate that the three bytes at `at` encode, if they encode one.
std::optional<std::uint32_t> encoded_surrogate(std::string_view text, std::size_t at) {
  if (at + ENCODED_SURROGATE_LENGTH > text.size()) return std::nullopt;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  if (byte(0) != 0xED || byte(1) < 0xA0 || byte(1) > 0xBF || byte(2) < 0x80 || byte(2) > 0xBF) {
    return std::nullopt;
  }
  return 0xD000u | ((byte(1) & 0x3Fu) << 6) | (byte(2) & 0x3Fu);
}

}  // namespace

std::string replace_lone_surrogates(std::string_view json_text) {
  std::string out;
  out.reserve(json_text.size());
  bool in_string = false;
  std::size_t at = 0;
  while (at < json_text.size()) {
    if (const auto unit = encoded_surrogate(json_text, at)) {
      const auto next = encoded_surrogate(json_text, at + ENCODED_SURROGATE_LENGTH);
      if (is_high_surrogate(*unit) && next && is_low_surrogate(*next)) {
        append_utf8(out, combine_surrogates(*unit, *next));
        at += 2 * ENCODED_SURROGATE_LENGTH;
      } else {
        out += REPLACEMENT_BYTES;
        at += ENCODED_SURROGATE_LENGTH;
      }
      continue;
    }
    const char c = json_text[at];
    if (!in_string || (c != '\\' && c != '"')) {
      in_string = in_string || c == '"';
      out += c;
      ++at;
      continue;
    }
    if (c == '"') {
      in_string = false;
      out += c;
      ++at;
      continue;
    }
    // An escape inside a string.
    const auto unit = escaped_unit(json_text, at);
    if (!unit || !(is_high_surrogate(*unit) || is_low_surrogate(*unit))) {
      // Any other escape: the backslash and the character it escapes, so that an escaped
      // quote or backslash is never read as the end of the string or the start of an escape.
      out += json_text.substr(at, 2);
      at += 2;
      continue;
    }
    const auto next = escaped_unit(json_text, at + ESCAPE_LENGTH);
    if (is_high_surrogate(*unit) && next && is_low_surrogate(*next)) {
      out += json_text.substr(at, 2 * ESCAPE_LENGTH);
      at += 2 * ESCAPE_LENGTH;
    } else {
      out += REPLACEMENT_ESCAPE;
      at += ESCAPE_LENGTH;
    }
  }
  return out;
}

}  // namespace dorvale::platform
