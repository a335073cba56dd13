// The minisign signature reader and the check of a signature. A signature is read exactly when
// the file decodes by strict Base64 into four lines: an untrusted comment, a line whose strict
// Base64 is "Ed" or "ED", an 8-byte key id and a 64-byte signature, a trusted comment, and the
// strict Base64 of a 64-byte global signature. Every signature read is then checked against a
// key of this target's own with the key id put in place: it may pass only when it is the one
// the key's owner makes (no forgery passes).
#include <sodium.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/plugins/minisign.hpp"
#include "platform/webkit/screenshot_encoding.hpp"
#include "tests/fuzz/fuzz_support.hpp"
#include "tests/fuzz/minisign_reference.hpp"

namespace {

using dorvale::fuzz::require;
namespace minisign = dorvale::platform::plugins::minisign;

constexpr std::string_view SIGNED_FILE = "the new executable";

struct ExpectedSignature {
  std::string signature_line;  // algorithm, key id, signature
  std::string trusted_comment;
  std::string global_signature;
};

std::optional<ExpectedSignature> expected_signature(std::string_view text) {
  const auto file = dorvale::fuzz::strict_base64(dorvale::fuzz::trim_blanks(text));
  if (!file) return std::nullopt;
  const auto lines = dorvale::fuzz::file_lines(*file);
  if (lines.size() != 4 || !lines[0].starts_with("untrusted comment: ") ||
      !lines[2].starts_with("trusted comment: ")) {
    return std::nullopt;
  }
  auto signature_line = dorvale::fuzz::strict_base64(lines[1]);
  if (!signature_line || signature_line->size() != 74) return std::nullopt;
  if (!signature_line->starts_with("Ed") && !signature_line->starts_with("ED")) return std::nullopt;
  auto global = dorvale::fuzz::strict_base64(lines[3]);
  if (!global || global->size() != 64) return std::nullopt;
  return ExpectedSignature{
      std::move(*signature_line),
      std::string(lines[2].substr(std::string_view("trusted comment: ").size())),
      std::move(*global)};
}

struct OwnKey {
  std::array<std::uint8_t, crypto_sign_PUBLICKEYBYTES> public_key{};
  std::array<std::uint8_t, crypto_sign_SECRETKEYBYTES> secret_key{};

  OwnKey() {
    if (sodium_init() < 0) std::abort();
    std::array<std::uint8_t, crypto_sign_SEEDBYTES> seed{};
    seed.fill(7);
    crypto_sign_seed_keypair(public_key.data(), secret_key.data(), seed.data());
  }

  std::array<std::uint8_t, 64> sign(std::string_view message) const {
    std::array<std::uint8_t, 64> signature{};
    crypto_sign_detached(signature.data(), nullptr,
                         reinterpret_cast<const std::uint8_t*>(message.data()), message.size(),
                         secret_key.data());
    return signature;
  }
};

const OwnKey& own_key() {
  static const OwnKey key;
  return key;
}

/// Checks `signature` against the own key; a pass must be the owner's own signature.
void check_no_forgery(minisign::Signature signature) {
  minisign::PublicKey key;
  std::copy(own_key().public_key.begin(), own_key().public_key.end(), key.key.begin());
  key.key_id = signature.key_id;
  const std::vector<std::uint8_t> file(SIGNED_FILE.begin(), SIGNED_FILE.end());
  if (!minisign::verify(key, signature, file)) return;

  std::string covered(SIGNED_FILE);
  if (signature.algorithm == minisign::Signature::Algorithm::Prehashed) {
    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
    crypto_generichash(digest.data(), digest.size(), file.data(), file.size(), nullptr, 0);
    covered.assign(digest.begin(), digest.end());
  }
  require(signature.signature == own_key().sign(covered), "a forged signature passed");
  std::string global(signature.signature.begin(), signature.signature.end());
  global += signature.trusted_comment;
  require(signature.global_signature == own_key().sign(global), "a forged global signature passed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto text = dorvale::fuzz::text_of(data, size);
  const auto signature = minisign::parse_signature(text);
  const auto expected = expected_signature(text);
  require(signature.ok() == expected.has_value(), "a signature was read against the rules");
  if (!signature) {
    require(signature.error().text.starts_with("invalid update signature: "),
            "a signature error without the reader's opening");
    return 0;
  }
  const auto algorithm =
      signature->algorithm == minisign::Signature::Algorithm::Plain ? "Ed" : "ED";
  std::string line = algorithm;
  line.append(signature->key_id.begin(), signature->key_id.end());
  line.append(signature->signature.begin(), signature->signature.end());
  require(line == expected->signature_line &&
              signature->trusted_comment == expected->trusted_comment &&
              std::string(signature->global_signature.begin(), signature->global_signature.end()) ==
                  expected->global_signature,
          "the signature's parts are not the file's");
  check_no_forgery(*signature);
  return 0;
}
