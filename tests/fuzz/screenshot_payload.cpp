// The screenshot's Base64 payload decoder. Text of k alphabet characters followed only by "="
// decodes to floor(3k/4) bytes, the ones a group-of-four reading gives; any other text is
// refused. Bytes that the screenshot encoder wrote come back unchanged.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lib/base64_payload.hpp"
#include "platform/webkit/screenshot_encoding.hpp"
#include "tests/fuzz/fuzz_support.hpp"

namespace {

using dorvale::fuzz::require;

constexpr std::string_view ALPHABET =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

/// The bytes of k alphabet characters read four at a time; a last group of two or three gives
/// one or two bytes, a last lone character none.
std::optional<std::string> reference_decode(std::string_view text) {
  const auto first_pad = text.find('=');
  const auto data = text.substr(0, first_pad);
  if (first_pad != std::string_view::npos &&
      text.find_first_not_of('=', first_pad) != std::string_view::npos) {
    return std::nullopt;
  }
  std::string bytes;
  for (std::size_t group = 0; group < data.size(); group += 4) {
    std::uint32_t bits = 0;
    const std::size_t count = std::min<std::size_t>(4, data.size() - group);
    for (std::size_t i = 0; i < 4; ++i) {
      std::uint32_t value = 0;
      if (i < count) {
        const auto at = ALPHABET.find(data[group + i]);
        if (at == std::string_view::npos) return std::nullopt;
        value = static_cast<std::uint32_t>(at);
      }
      bits = (bits << 6) | value;
    }
    const std::size_t produced = count == 4 ? 3 : count - 1;
    for (std::size_t i = 0; i < produced; ++i) {
      bytes.push_back(static_cast<char>((bits >> (16 - 8 * i)) & 0xFF));
    }
  }
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto text = dorvale::fuzz::text_of(data, size);
  const auto decoded = dorvale::decode_base64_payload(text);
  const auto expected = reference_decode(text);
  require(decoded.has_value() == expected.has_value(),
          "the decoder took text it must refuse or refused text it must take");
  if (decoded) {
    const std::size_t k = std::min(text.find('='), text.size());
    require(decoded->size() == 3 * k / 4, "the decoded length is not floor(3k/4)");
    require(*decoded == *expected, "the decoded bytes differ from a group-of-four reading");
  }

  // The encoder's text for the input bytes decodes back to them.
  const auto round_trip =
      dorvale::decode_base64_payload(dorvale::platform::webkit::base64_encode(text));
  require(round_trip.has_value() && *round_trip == text,
          "the encoder's text does not decode back to its bytes");
  return 0;
}
