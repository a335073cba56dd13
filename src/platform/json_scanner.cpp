/*
 * Checks JSON text against its grammar by moving one position, at_, through a borrowed string_view
 * that must outlive the scanner. skip_value_within walks nested arrays and objects with a string
 * of pending closing characters instead of recursion, refusing depth past a limit. read_value
 * skips a value that way first and only then builds the exact span it covered.
 */
#include "platform/json_scanner.hpp"

#include <cstdint>
#include <limits>

#include "platform/json_value_builder.hpp"
#include "platform/utf16_escapes.hpp"

namespace dorvale::platform {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void JsonScanner::skip_white_space() {
  while (at_ < text_.size()) {
    const char c = text_[at_];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
    ++at_;
  }
}

char JsonScanner::peek() {
  skip_white_space();
  return at_ < text_.size() ? text_[at_] : '\0';
}

bool JsonScanner::take(char c) {
  skip_white_space();
  if (at_ >= text_.size() || text_[at_] != c) return false;
  ++at_;
  return true;
}

bool JsonScanner::at_end() {
  skip_white_space();
  return at_ == text_.size();
}

std::optional<std::string> JsonScanner::read_string() {
  if (peek() != '"') return std::nullopt;
  ++at_;
  std::string out;
  while (at_ < text_.size()) {
    const char c = text_[at_++];
    if (c == '"') return out;
    // Raw control bytes are refused inside strings; bytes from 0x80 up are copied with no UTF-8
    // check.
    if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
    if (c != '\\') {
      out += c;
      continue;
    }
    if (at_ >= text_.size()) return std::nullopt;
    switch (text_[at_++]) {
      case '"':
        out += '"';
        break;
      case '\\':
        out += '\\';
        break;
      case '/':
        out += '/';
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'u': {
        const auto unit = hex_code_unit(text_.substr(at_));
        if (!unit) return std::nullopt;
        at_ += 4;
        std::uint32_t code_point = *unit;
        // A high surrogate joins the low surrogate escaped right after it.
        if (is_high_surrogate(*unit) && text_.substr(at_).starts_with("\\u")) {
          const auto low = hex_code_unit(text_.substr(at_ + 2));
          if (low && is_low_surrogate(*low)) {
            code_point = combine_surrogates(*unit, *low);
            at_ += 6;
          }
        }
        append_utf8(out, code_point);
        break;
      }
      default:
        return std::nullopt;
    }
  }
  return std::nullopt;
}

bool JsonScanner::skip_string() {
  ++at_;  // the opening quotation mark
  while (at_ < text_.size()) {
    const char c = text_[at_++];
    if (c == '"') return true;
    if (static_cast<unsigned char>(c) < 0x20) return false;
    if (c != '\\') continue;
    if (at_ >= text_.size()) return false;
    const char escaped = text_[at_++];
    if (escaped == 'u') {
      if (!hex_code_unit(text_.substr(at_))) return false;
      at_ += 4;
    } else if (std::string_view("\"\\/bfnrt").find(escaped) == std::string_view::npos) {
      return false;
    }
  }
  return false;
}

bool JsonScanner::skip_digits() {
  const std::size_t start = at_;
  while (at_ < text_.size() && is_digit(text_[at_])) ++at_;
  return at_ > start;
}

bool JsonScanner::skip_number() {
  // Reached only from skip_scalar after peek saw '-' or a digit, so at_ is in range. A leading
  // zero ends the integer part: "012" passes as "0", and the caller then fails on "1" where it
  // expects a separator or the end. "-", "1." and "1e" fail for want of digits.
  if (text_[at_] == '-') ++at_;
  if (at_ < text_.size() && text_[at_] == '0') {
    ++at_;
  } else if (!skip_digits()) {
    return false;
  }
  if (at_ < text_.size() && text_[at_] == '.') {
    ++at_;
    if (!skip_digits()) return false;
  }
  if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
    ++at_;
    if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
    if (!skip_digits()) return false;
  }
  return true;
}

bool JsonScanner::skip_literal(std::string_view literal) {
  if (!text_.substr(at_).starts_with(literal)) return false;
  at_ += literal.size();
  return true;
}

bool JsonScanner::skip_scalar() {
  switch (peek()) {
    case '"':
      return skip_string();
    case 't':
      return skip_literal("true");
    case 'f':
      return skip_literal("false");
    case 'n':
      return skip_literal("null");
    default:
      return (peek() == '-' || is_digit(peek())) && skip_number();
  }
}

bool JsonScanner::skip_value_within(std::size_t max_depth) {
  // The closing character of every array and object entered and not yet left, innermost last.
  std::string open;
  const auto skip_member_name = [this] { return peek() == '"' && skip_string() && take(':'); };
  // Trace of [{"a":1}]: '[' pushes ']', and '{' pushes '}' and reads "a" with its colon. 1 is a
  // scalar, then the inner loop takes '}' and ']' and returns with open empty. With max_depth 1
  // the '{' fails, since one container is already open.
  for (;;) {
    // A value begins here.
    if (const char c = peek(); c == '[' || c == '{') {
      if (open.size() >= max_depth) return false;
      ++at_;
      const char close = c == '[' ? ']' : '}';
      // An empty [] or {} is closed at once and never pushed, but it has already passed the depth
      // check, so "[]" fails with max_depth 0.
      if (!take(close)) {
        open += close;
        if (close == '}' && !skip_member_name()) return false;
        continue;
      }
    } else if (!skip_scalar()) {
      return false;
    }
    // A value has ended: leave the containers that end with it, then go on to the next one.
    for (;;) {
      if (open.empty()) return true;
      // A comma always demands another value, so [1,] fails when ']' is tried as a scalar.
      if (take(',')) break;
      if (!take(open.back())) return false;
      open.pop_back();
    }
    if (open.back() == '}' && !skip_member_name()) return false;
  }
}

bool JsonScanner::skip_value() {
  return skip_value_within(std::numeric_limits<std::size_t>::max());
}

bool JsonScanner::skip_value(std::size_t max_depth) { return skip_value_within(max_depth); }

std::optional<Json> JsonScanner::read_value(std::size_t max_depth) {
  skip_white_space();
  const std::size_t start = at_;
  // Validation comes first so that only text of bounded depth reaches the builder. start is taken
  // after white space, so the span begins at the value.
  if (!skip_value_within(max_depth)) return std::nullopt;
  // The text is a valid value of bounded depth; it is built, or refused where the library
  // cannot hold it.
  return build_json_value(text_.substr(start, at_ - start));
}

bool nests_deeper_than(std::string_view text, std::size_t max_depth) {
  JsonScanner bounded(text);
  // "[[1]]" with max_depth 1 fails the bounded pass and passes the whole one, giving true. Text
  // that is no valid value fails both passes and gives false.
  if (bounded.skip_value(max_depth) && bounded.at_end()) return false;
  JsonScanner whole(text);
  return whole.skip_value() && whole.at_end();
}

std::optional<Json> parse_json_value(std::string_view text, std::size_t max_depth) {
  JsonScanner scanner(text);
  auto value = scanner.read_value(max_depth);
  // Text left after the value, as in "1 2", refuses the whole.
  if (!value || !scanner.at_end()) return std::nullopt;
  return value;
}

}  // namespace dorvale::platform
