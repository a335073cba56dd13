#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A plain reading of the minisign files the updater takes, for the fuzz targets to compare
// with: strict standard Base64 and the files' line structure.
namespace dorvale::fuzz {

/// Standard Base64 with padding, strictly: whole groups of four, only the alphabet, "=" only
/// as the last one or two characters, and no bits set that no byte holds.
inline std::optional<std::string> strict_base64(std::string_view text) {
  constexpr std::string_view alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  if (text.size() % 4 != 0) return std::nullopt;
  std::string bytes;
  for (std::size_t group = 0; group < text.size(); group += 4) {
    const bool last = group + 4 == text.size();
    std::size_t padding = 0;
    if (last && text[group + 3] == '=') padding = text[group + 2] == '=' ? 2 : 1;
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      std::uint32_t value = 0;
      if (i < 4 - padding) {
        const auto at = alphabet.find(text[group + i]);
        if (at == std::string_view::npos) return std::nullopt;
        value = static_cast<std::uint32_t>(at);
      }
      bits = (bits << 6) | value;
    }
    if ((padding == 1 && (bits & 0xFF) != 0) || (padding == 2 && (bits & 0xFFFF) != 0)) {
      return std::nullopt;
    }
    for (std::size_t i = 0; i < 3 - padding; ++i) {
      bytes.push_back(static_cast<char>((bits >> (16 - 8 * i)) & 0xFF));
    }
  }
  return bytes;
}

/// Blanks (space, tab, CR, LF) removed from both ends.
inline std::string_view trim_blanks(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

/// The lines of a file: split at LF, one "\r" dropped from each line's end, no line after a
/// final LF.
inline std::vector<std::string_view> file_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find('\n', start);
    const bool final_line = end == std::string_view::npos;
    if (final_line) end = text.size();
    auto line = text.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (final_line) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace dorvale::fuzz
