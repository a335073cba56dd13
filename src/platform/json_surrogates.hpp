#pragma once

#include <string>
#include <string_view>

namespace dorvale::platform {

/// JSON text as a script engine writes it, with every unpaired UTF-16 surrogate replaced by
/// U+FFFD so that a strict JSON reader takes it. JavaScript strings may hold such surrogates;
/// they reach the text either as "\uXXXX" escapes inside strings or as the three bytes that
/// encode a surrogate on its own (ED A0..BF 80..BF). A lone escape becomes "\ufffd" and lone
/// bytes become the UTF-8 of U+FFFD; paired escapes stay as they are, and a pair written as two
/// such byte sequences becomes the UTF-8 of the character it stands for. Nothing else changes.
std::string replace_lone_surrogates(std::string_view json_text);

}  // namespace dorvale::platform
