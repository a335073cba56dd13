/*
 * Parses minisign public keys and signatures from the Base64 of their files and checks signatures
 * with libsodium. Each parser decodes the outer Base64, splits it into lines, checks the comment
 * prefixes, then decodes the inner Base64 line and cuts it at fixed offsets: two algorithm bytes,
 * an eight-byte key id, then the key or signature. verify takes both results, compares key ids,
 * checks the signature over the data or its BLAKE2b digest, then the global signature over the
 * signature bytes followed by the trusted comment.
 */
#include "platform/plugins/minisign.hpp"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace dorvale::platform::plugins::minisign {
namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

// Applied only to the whole outer text, so blank space around the pasted Base64 is tolerated but
// blank space inside it is not.
std::string_view trim(std::string_view text) {
  const auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

/// The lines of a minisign file; a final line break and "\r" before line breaks are dropped.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    auto line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    // A text ending in "\n" leaves nothing after the last break, so no empty last line is added;
    // "a\n\nb" still gives "a", "" and "b".
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool is_base64_digit(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '/';
}

/// Whether the text is Base64 digits followed by nothing but padding. libsodium's decoder reads
/// some bytes outside the alphabet as digits, so the alphabet is checked here, before it runs.
bool has_base64_alphabet(std::string_view text) {
  const auto digits_end = std::find_if_not(text.begin(), text.end(), is_base64_digit);
  // Everything from the first non-digit on must be "=": "QQ==" passes, "Q=Q=" fails because "Q"
  // follows padding; how much padding is allowed is left to libsodium.
  return std::all_of(digits_end, text.end(), [](char c) { return c == '='; });
}

// sodium_init answers 0 on first success, 1 when already initialised and -1 on failure, so calling
// it before every use is allowed.
bool ensure_sodium() { return sodium_init() >= 0; }

std::string as_text(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

Result<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
  if (!has_base64_alphabet(text)) return Error{"not Base64 text"};
  if (!ensure_sodium()) return Error{"the signature library cannot be initialised"};
  // Four digits decode to at most three bytes, and the extra three cover a length that is no
  // multiple of four; 56 digits give room for 45 bytes.
  std::vector<std::uint8_t> bytes(text.size() / 4 * 3 + 3);
  std::size_t length = 0;
  // Without an end pointer, libsodium refuses text that does not decode through to its end
  // (misplaced or missing padding).
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length,
                        nullptr, sodium_base64_VARIANT_ORIGINAL) != 0) {
    return Error{"not Base64 text"};
  }
  // length is the count libsodium actually wrote, so the spare room is dropped.
  bytes.resize(length);
  return bytes;
}

Result<PublicKey> parse_public_key(std::string_view base64_of_file) {
  const auto fail = [](const std::string& what) {
    return Error{"invalid update public key: " + what};
  };
  auto file = decode_base64(trim(base64_of_file));
  if (!file) return fail(file.error().text);
  const std::string text = as_text(file.value());
  const auto lines = lines_of(text);
  // Exactly two lines; a final line break adds none because lines_of drops it.
  if (lines.size() != 2 || !starts_with(lines[0], kUntrustedPrefix)) {
    return fail("expected a comment line and a key line");
  }
  auto key_line = decode_base64(lines[1]);
  if (!key_line) return fail("the key line is " + key_line.error().text);
  const auto& bytes = key_line.value();
  // "Ed" (2 bytes) plus the key id (8) plus the Ed25519 key (32) make 42 bytes.
  if (bytes.size() != 2 + 8 + 32) return fail("the key has the wrong length");
  if (bytes[0] != 'E' || bytes[1] != 'd') return fail("the key is not an Ed25519 key");

  PublicKey key;
  // The key id sits after the two algorithm bytes, at offsets 2 to 9, and the key follows at 10.
  std::copy_n(bytes.begin() + 2, key.key_id.size(), key.key_id.begin());
  std::copy_n(bytes.begin() + 10, key.key.size(), key.key.begin());
  return key;
}

Result<Signature> parse_signature(std::string_view base64_of_file) {
  const auto fail = [](const std::string& what) {
    return Error{"invalid update signature: " + what};
  };
  auto file = decode_base64(trim(base64_of_file));
  if (!file) return fail(file.error().text);
  const std::string text = as_text(file.value());
  const auto lines = lines_of(text);
  // The four lines must be the untrusted comment, the signature, the trusted comment and the
  // global signature, in that order.
  if (lines.size() != 4 || !starts_with(lines[0], kUntrustedPrefix) ||
      !starts_with(lines[2], kTrustedPrefix)) {
    return fail(
        "expected an untrusted comment, a signature, a trusted comment and a global signature");
  }

  auto signature_line = decode_base64(lines[1]);
  if (!signature_line) return fail("the signature line is " + signature_line.error().text);
  const auto& bytes = signature_line.value();
  if (bytes.size() != 2 + 8 + 64) return fail("the signature has the wrong length");

  Signature signature;
  // Only "Ed" and "ED" are known; any other pair, such as "ed", is refused.
  if (bytes[0] == 'E' && bytes[1] == 'd') {
    signature.algorithm = Signature::Algorithm::Plain;
  } else if (bytes[0] == 'E' && bytes[1] == 'D') {
    signature.algorithm = Signature::Algorithm::Prehashed;
  } else {
    return fail("unknown signature algorithm");
  }
  std::copy_n(bytes.begin() + 2, signature.key_id.size(), signature.key_id.begin());
  std::copy_n(bytes.begin() + 10, signature.signature.size(), signature.signature.begin());

  // The trusted comment is kept byte for byte after its prefix, as verify signs exactly these
  // bytes; only the "\r" that lines_of drops is gone.
  signature.trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size()));

  auto global_line = decode_base64(lines[3]);
  if (!global_line) return fail("the global signature line is " + global_line.error().text);
  // The global signature line must decode to exactly 64 bytes, with no algorithm or key id before
  // it.
  if (global_line->size() != signature.global_signature.size()) {
    return fail("the global signature has the wrong length");
  }
  std::copy(global_line->begin(), global_line->end(), signature.global_signature.begin());
  return signature;
}

Result<void> verify(const PublicKey& key, const Signature& signature,
                    std::span<const std::uint8_t> data) {
  if (!ensure_sodium()) return Error{"the signature library cannot be initialised"};
  // Key ids are compared before any cryptographic check, so a signature made with another key is
  // reported as such instead of as a mismatch.
  if (key.key_id != signature.key_id) {
    return Error{"the update was signed with another key than the configured one"};
  }

  int signed_ok = -1;
  if (signature.algorithm == Signature::Algorithm::Prehashed) {
    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
    // Unkeyed BLAKE2b with the largest digest libsodium offers (64 bytes), which is what a
    // prehashed signature covers.
    crypto_generichash(digest.data(), digest.size(), data.data(), data.size(), nullptr, 0);
    signed_ok = crypto_sign_verify_detached(signature.signature.data(), digest.data(),
                                            digest.size(), key.key.data());
  } else {
    signed_ok = crypto_sign_verify_detached(signature.signature.data(), data.data(), data.size(),
                                            key.key.data());
  }
  if (signed_ok != 0) return Error{"the update's signature does not match the downloaded file"};

  // The global message is the 64 signature bytes followed by the trusted comment's bytes, with
  // nothing between them.
  std::vector<std::uint8_t> global_message(signature.signature.begin(), signature.signature.end());
  global_message.insert(global_message.end(), signature.trusted_comment.begin(),
                        signature.trusted_comment.end());
  if (crypto_sign_verify_detached(signature.global_signature.data(), global_message.data(),
                                  global_message.size(), key.key.data()) != 0) {
    return Error{"the update signature's trusted comment does not match its global signature"};
  }
  return success();
}

}  // namespace dorvale::platform::plugins::minisign
