#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json.hpp"

// Reading JSON text by its grammar alone (RFC 8259), without recursion, so that text of any
// depth or size is read with a bounded stack and only what the caller keeps is built.
namespace dorvale::platform {

/// Walks JSON text from its start. Every reading step first passes JSON white space (space,
/// tab, line feed, carriage return) and fails, leaving the position undefined, when the text
/// there breaks the grammar. Only the grammar is tested: numbers of any size and any \u escape
/// are valid; whether the text is UTF-8 is the caller's concern.
class JsonScanner {
 public:
  explicit JsonScanner(std::string_view text) : text_(text) {}

  /// The next character after white space, or '\0' at the end of the text.
  char peek();

  /// Takes `c` when it is the next character after white space.
  bool take(char c);

  /// Whether nothing but white space is left.
  bool at_end();

  /// Reads one string with its escapes undone. A lone surrogate escape stands for itself, in
  /// the three bytes that UTF-8 would give its code point, so that it compares only with the
  /// same escape.
  std::optional<std::string> read_string();

  /// Passes one value of any depth and size without building any of it.
  bool skip_value();
  /// The same for a value that nests no more than `max_depth` arrays or objects in one another;
  /// a deeper one fails.
  bool skip_value(std::size_t max_depth);

  /// Builds one value. Nothing when the text there is no value, when the value nests more than
  /// `max_depth` arrays or objects in one another (a scalar has depth 0, "[]" depth 1), or when
  /// it holds what a `Json` cannot: a number beyond the range of a double or a lone surrogate.
  std::optional<Json> read_value(std::size_t max_depth);

 private:
  void skip_white_space();
  bool skip_scalar();
  bool skip_string();
  bool skip_number();
  bool skip_literal(std::string_view literal);
  bool skip_digits();
  /// Passes one value; fails as soon as it nests deeper than `max_depth`.
  bool skip_value_within(std::size_t max_depth);

  std::string_view text_;
  std::size_t at_ = 0;
};

/// Whether `text` holds one value by the grammar, with only white space around it, that nests
/// more than `max_depth` arrays or objects in one another.
bool nests_deeper_than(std::string_view text, std::size_t max_depth);

/// The one value that `text` holds with only white space around it, built when it nests no
/// deeper than `max_depth`; nothing otherwise (see `JsonScanner::read_value`). Text after a NUL
/// byte counts like any other text.
std::optional<Json> parse_json_value(std::string_view text, std::size_t max_depth);

}  // namespace dorvale::platform
