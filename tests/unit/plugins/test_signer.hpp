/*
 * Builds minisign keys and signatures with libsodium. SigningKey makes a random Ed25519 key pair
 * and key id and writes the public key setting. sign fills a SignatureParts with the signature of
 * the data or of its BLAKE2b digest, plus a global signature over that signature and the comment.
 * Tests may change any part afterwards; the file is assembled only when file_text or file_base64
 * is called.
 */
#pragma once

#include <sodium.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Minisign keys and signatures made in the tests with libsodium, written as the updater
// receives them: the Base64 of the minisign file.
namespace dorvale::test {

inline std::string base64(std::span<const std::uint8_t> bytes) {
  // The encoded length counts a terminating NUL, so the buffer is one byte longer than the text.
  std::string text(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  text.pop_back();  // the terminating NUL
  return text;
}

inline std::string base64(std::string_view text) {
  return base64(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

inline std::vector<std::uint8_t> bytes_of(std::string_view text) {
  return {text.begin(), text.end()};
}

struct SigningKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, crypto_sign_PUBLICKEYBYTES> public_key{};
  std::array<std::uint8_t, crypto_sign_SECRETKEYBYTES> secret_key{};

  static SigningKey generate() {
    if (sodium_init() < 0) std::abort();
    SigningKey key;
    crypto_sign_keypair(key.public_key.data(), key.secret_key.data());
    // The key id is random and separate from the key pair, so a test can give two keys the same
    // id.
    randombytes_buf(key.key_id.data(), key.key_id.size());
    return key;
  }

  /// The Base64 of the public key file (comment line and key line).
  std::string public_key_setting() const {
    // Key line: "Ed", the 8-byte id and the 32-byte key, 42 bytes in all.
    std::vector<std::uint8_t> line{'E', 'd'};
    line.insert(line.end(), key_id.begin(), key_id.end());
    line.insert(line.end(), public_key.begin(), public_key.end());
    // The comment names the key id as minisign prints it: a little-endian number in hex.
    char id_text[17] = {};
    // The bytes are printed in reverse, so ids 01 02 … 08 print as "0807060504030201". Each
    // snprintf writes two digits and a NUL that the next call overwrites; id_text holds 16 digits
    // and the final NUL.
    for (std::size_t i = 0; i < key_id.size(); ++i) {
      std::snprintf(id_text + 2 * i, 3, "%02X", key_id[key_id.size() - 1 - i]);
    }
    // The key line is Base64 inside the file, and the whole file is Base64-encoded again.
    return base64("untrusted comment: minisign public key " + std::string(id_text) + "\n" +
                  base64(line) + "\n");
  }
};

/// The parts of a signature file; tests alter them before `file_base64`.
struct SignatureParts {
  std::string untrusted_comment = "untrusted comment: signature from minisign secret key";
  // Empty until sign sets "Ed" or "ED".
  std::string algorithm;
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;
  std::array<std::uint8_t, 64> global_signature{};

  // 2 + 8 + 64 = 74 bytes before encoding.
  std::string signature_line() const {
    std::vector<std::uint8_t> line(algorithm.begin(), algorithm.end());
    line.insert(line.end(), key_id.begin(), key_id.end());
    line.insert(line.end(), signature.begin(), signature.end());
    return base64(line);
  }

  // Four lines, each ending in "\n"; the comment's prefix is added here and is not stored in the
  // field.
  std::string file_text() const {
    return untrusted_comment + "\n" + signature_line() + "\ntrusted comment: " + trusted_comment +
           "\n" + base64(global_signature) + "\n";
  }

  std::string file_base64() const { return base64(file_text()); }
};

inline SignatureParts sign(const SigningKey& key, std::span<const std::uint8_t> data,
                           bool prehashed,
                           std::string trusted_comment = "timestamp:1700000000\tfile:dorvale") {
  SignatureParts parts;
  parts.algorithm = prehashed ? "ED" : "Ed";
  parts.key_id = key.key_id;
  parts.trusted_comment = std::move(trusted_comment);
  if (prehashed) {
    // crypto_generichash_BYTES_MAX is 64; the unkeyed BLAKE2b digest of the data is what gets
    // signed.
    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
    crypto_generichash(digest.data(), digest.size(), data.data(), data.size(), nullptr, 0);
    crypto_sign_detached(parts.signature.data(), nullptr, digest.data(), digest.size(),
                         key.secret_key.data());
  } else {
    crypto_sign_detached(parts.signature.data(), nullptr, data.data(), data.size(),
                         key.secret_key.data());
  }
  // The global signature covers the 64 signature bytes followed by the comment text without its
  // prefix; the algorithm marker and key id lie outside it.
  std::vector<std::uint8_t> global(parts.signature.begin(), parts.signature.end());
  global.insert(global.end(), parts.trusted_comment.begin(), parts.trusted_comment.end());
  crypto_sign_detached(parts.global_signature.data(), nullptr, global.data(), global.size(),
                       key.secret_key.data());
  return parts;
}

}  // namespace dorvale::test
