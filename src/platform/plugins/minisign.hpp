#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.hpp"

// Minisign signatures (Ed25519), as the updater uses them: the public key and the signature
// are each given as the Base64 text of their minisign file.
namespace dorvale::platform::plugins::minisign {

using KeyId = std::array<std::uint8_t, 8>;

struct PublicKey {
  KeyId key_id{};
  std::array<std::uint8_t, 32> key{};
};

struct Signature {
  enum class Algorithm {
    Plain,      // "Ed": the signature covers the file itself
    Prehashed,  // "ED": the signature covers the file's BLAKE2b-512 digest
  };
  Algorithm algorithm = Algorithm::Plain;
  KeyId key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;
  std::array<std::uint8_t, 64> global_signature{};  // covers signature || trusted comment
};

/// Decodes standard Base64 (with padding); nothing else may be in the text.
Result<std::vector<std::uint8_t>> decode_base64(std::string_view text);

/// Reads the Base64 of a public key file: a comment line and the line with the Base64 of
/// "Ed", the key id and the 32-byte key.
Result<PublicKey> parse_public_key(std::string_view base64_of_file);

/// Reads the Base64 of a signature file: "untrusted comment: ...", the Base64 of the
/// algorithm, the key id and the 64-byte signature, "trusted comment: ..." and the Base64 of
/// the 64-byte global signature.
Result<Signature> parse_signature(std::string_view base64_of_file);

/// Checks that `data` was signed by `key`: the key ids must match, the signature must cover
/// the data and the global signature the signature and its trusted comment.
Result<void> verify(const PublicKey& key, const Signature& signature,
                    std::span<const std::uint8_t> data);

}  // namespace dorvale::platform::plugins::minisign
