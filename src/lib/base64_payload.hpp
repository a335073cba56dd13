#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dorvale {

/// Decodes standard Base64 text (A-Z, a-z, 0-9, "+", "/"). The first "=" ends the data and
/// only further "=" may follow it; the length is not tested, a last lone character gives no
/// byte and left-over bits are dropped. Nothing when any other character appears.
std::optional<std::string> decode_base64_payload(std::string_view text);

}  // namespace dorvale
