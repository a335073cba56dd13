// The minisign public key reader (the Base64 of a key file: a comment line and a key line). A
// key is read exactly when the file decodes by strict Base64 into an untrusted comment line and
// a line whose strict Base64 is "Ed", an 8-byte key id and a 32-byte key; those are the key's
// bytes, and the key written back as a file reads as itself.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/plugins/minisign.hpp"
#include "platform/webkit/screenshot_encoding.hpp"
#include "tests/fuzz/fuzz_support.hpp"
#include "tests/fuzz/minisign_reference.hpp"

namespace {

using dorvale::fuzz::require;
namespace minisign = dorvale::platform::plugins::minisign;
using dorvale::platform::webkit::base64_encode;

/// The key line's bytes ("Ed", key id, key) when the rules read a key from the text.
std::optional<std::string> expected_key_line(std::string_view text) {
  const auto file = dorvale::fuzz::strict_base64(dorvale::fuzz::trim_blanks(text));
  if (!file) return std::nullopt;
  const auto lines = dorvale::fuzz::file_lines(*file);
  if (lines.size() != 2 || !lines[0].starts_with("untrusted comment: ")) return std::nullopt;
  auto key_line = dorvale::fuzz::strict_base64(lines[1]);
  if (!key_line || key_line->size() != 42 || !key_line->starts_with("Ed")) return std::nullopt;
  return key_line;
}

std::string key_line_of(const minisign::PublicKey& key) {
  std::string line = "Ed";
  line.append(key.key_id.begin(), key.key_id.end());
  line.append(key.key.begin(), key.key.end());
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto text = dorvale::fuzz::text_of(data, size);

  const auto decoded = minisign::decode_base64(text);
  const auto strict = dorvale::fuzz::strict_base64(text);
  require(decoded.ok() == strict.has_value(), "Base64 text was read against the strict rules");
  if (decoded) {
    require(std::string(decoded->begin(), decoded->end()) == *strict,
            "Base64 text decoded to other bytes");
  }

  const auto key = minisign::parse_public_key(text);
  const auto expected = expected_key_line(text);
  require(key.ok() == expected.has_value(), "a key was read against the rules");
  if (!key) {
    require(key.error().text.starts_with("invalid update public key: "),
            "a key error without the reader's opening");
    return 0;
  }
  require(key_line_of(*key) == *expected, "the key's bytes are not the key line's");
  const auto again = minisign::parse_public_key(
      base64_encode("untrusted comment: again\n" + base64_encode(key_line_of(*key)) + "\n"));
  require(again.ok() && key_line_of(*again) == key_line_of(*key),
          "the key written back reads differently");
  return 0;
}
