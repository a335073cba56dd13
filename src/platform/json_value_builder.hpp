#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/json.hpp"

// Building a `Json` from JSON text in time linear in the text. The library's own reader puts
// every member of an object through the insertion-ordered object's look-up, which walks all the
// members before it: an object of n members costs n²/2 key comparisons there. This builder
// appends members in order and finds a repeated key through a hash index of the object's keys.
namespace dorvale::platform {

/// The work of one build, as the tests measure it: every member's key is looked up once among
/// the keys its object holds so far (one step), and compared with each of them whose hash is
/// the same (one step each).
struct JsonBuildWork {
  std::size_t key_steps = 0;
};

/// The one value that `text` holds, built as the library's reader builds it: members keep the
/// order of their first appearance, and a key given again keeps its place and takes the later
/// value. Nothing when the library refuses the text (not one JSON value, invalid UTF-8, a number
/// beyond the range of a double, a lone surrogate escape). The text's nesting is the caller's to
/// bound: building needs no recursion, but whoever copies the value does.
std::optional<Json> build_json_value(std::string_view text, JsonBuildWork* work = nullptr);

}  // namespace dorvale::platform
