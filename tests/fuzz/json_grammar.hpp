#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

namespace dorvale::fuzz {

/// Whether `text` is exactly one JSON value with only JSON white space around it, read by the
/// grammar alone: any depth, any number however large, any "\u" escape (lone surrogates
/// included). String bytes of 0x80 and above are not checked as UTF-8. Reads without recursion,
/// so no depth can exhaust the stack.
struct JsonFacts {
  bool large_number =
      false;              // a number with an exponent or over 300 digits (a double may not hold it)
  std::size_t depth = 0;  // how deep arrays and objects nest: a scalar 0, "[]" 1
};
inline bool is_json_text(std::string_view text, JsonFacts* facts = nullptr) {
  JsonFacts ignored;
  if (facts == nullptr) facts = &ignored;
  *facts = {};
  std::size_t at = 0;
  const auto more = [&] { return at < text.size(); };
  const auto peek = [&] { return text[at]; };
  const auto skip_space = [&] {
    while (more() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++at;
  };
  const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  const auto is_hex = [&](char c) {
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  };
  const auto digits = [&] {
    const std::size_t start = at;
    while (more() && is_digit(peek())) ++at;
    return at > start;
  };
  const auto string = [&] {
    if (!more() || peek() != '"') return false;
    ++at;
    while (more()) {
      const auto c = static_cast<unsigned char>(peek());
      ++at;
      if (c == '"') return true;
      if (c < 0x20) return false;
      if (c != '\\') continue;
      if (!more()) return false;
      const char escape = peek();
      ++at;
      if (escape == 'u') {
        for (int i = 0; i < 4; ++i, ++at) {
          if (!more() || !is_hex(peek())) return false;
        }
      } else if (std::string_view("\"\\/bfnrt").find(escape) == std::string_view::npos) {
        return false;
      }
    }
    return false;
  };
  const auto number = [&] {
    const std::size_t start = at;
    if (more() && peek() == '-') ++at;
    if (!more()) return false;
    if (peek() == '0') {
      ++at;
    } else if (!digits()) {
      return false;
    }
    if (more() && peek() == '.') {
      ++at;
      if (!digits()) return false;
    }
    if (more() && (peek() == 'e' || peek() == 'E')) {
      ++at;
      if (more() && (peek() == '+' || peek() == '-')) ++at;
      if (!digits()) return false;
      facts->large_number = true;
    }
    if (at - start > 300) facts->large_number = true;
    return true;
  };
  const auto literal = [&](std::string_view word) {
    if (text.substr(at, word.size()) != word) return false;
    at += word.size();
    return true;
  };

  enum class Next { Value, Key, AfterValue };
  std::vector<char> open;  // the containers around the current point: '[' or '{'
  Next next = Next::Value;
  for (;;) {
    skip_space();
    switch (next) {
      case Next::Value:
        if (!more()) return false;
        if (peek() == '[' || peek() == '{') {
          open.push_back(peek());
          facts->depth = std::max(facts->depth, open.size());
          ++at;
          skip_space();
          if (more() && peek() == (open.back() == '[' ? ']' : '}')) {
            ++at;
            open.pop_back();
            next = Next::AfterValue;
          } else {
            next = open.back() == '[' ? Next::Value : Next::Key;
          }
          continue;
        }
        if (peek() == '"') {
          if (!string()) return false;
        } else if (peek() == 't') {
          if (!literal("true")) return false;
        } else if (peek() == 'f') {
          if (!literal("false")) return false;
        } else if (peek() == 'n') {
          if (!literal("null")) return false;
        } else if (!number()) {
          return false;
        }
        next = Next::AfterValue;
        continue;
      case Next::Key:
        if (!string()) return false;
        skip_space();
        if (!more() || peek() != ':') return false;
        ++at;
        next = Next::Value;
        continue;
      case Next::AfterValue:
        if (open.empty()) return !more();
        if (!more()) return false;
        if (peek() == ',') {
          ++at;
          next = open.back() == '[' ? Next::Value : Next::Key;
          continue;
        }
        if (peek() != (open.back() == '[' ? ']' : '}')) return false;
        ++at;
        open.pop_back();
        continue;
    }
  }
}

}  // namespace dorvale::fuzz
