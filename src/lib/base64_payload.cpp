/*
 * Decodes Base64 text by feeding six-bit values into a small bit buffer and emitting one byte each
 * time eight bits are held.
 */
#include "lib/base64_payload.hpp"

#include <cstdint>

namespace dorvale {
namespace {

/// The six-bit value of an alphabet character, or -1.
int sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::optional<std::string> decode_base64_payload(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size() / 4 * 3 + 2);
  std::uint32_t held = 0;  // bits not yet output, in the low `held_count` bits
  int held_count = 0;

  std::size_t at = 0;
  for (; at < text.size() && text[at] != '='; ++at) {
    const int value = sextet(text[at]);
    if (value < 0) return std::nullopt;
    held = (held << 6) | static_cast<std::uint32_t>(value);
    held_count += 6;
    // For "TWE": T and W give 12 bits, so "M" is emitted with 4 bits left; E brings that to 10, so
    // "a" is emitted and the last 2 bits are dropped.
    if (held_count >= 8) {
      held_count -= 8;
      bytes.push_back(static_cast<char>((held >> held_count) & 0xFF));
      // Clearing the emitted bits keeps held below 8 bits, so the next shift by 6 stays within 32
      // bits.
      held &= (1U << held_count) - 1;
    }
  }
  // After the first "=", any other character fails, so "QQ=A" is rejected.
  for (; at < text.size(); ++at) {
    if (text[at] != '=') return std::nullopt;
  }
  return bytes;
}

}  // namespace dorvale
