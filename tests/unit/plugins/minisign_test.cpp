/*
 * Exercises the minisign key parser, signature parser and verifier with keys and signatures that
 * the signer helper makes during the test. Each key and signature is passed as the Base64 of a
 * whole minisign file, in the same form the settings hold them. Every case starts from a generated
 * key and a signature of one small script file. It then alters the key setting, the signature
 * parts or the file, and checks the exact error text that comes back. Separate cases check that
 * parsing refuses malformed files, and that Base64 holding a byte from 0x80 to 0xFF is refused at
 * each level of the nested encoding.
 */
#include "platform/plugins/minisign.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "unit/plugins/test_signer.hpp"

namespace minisign = dorvale::platform::plugins::minisign;
using dorvale::test::base64;
using dorvale::test::bytes_of;
using dorvale::test::sign;
using dorvale::test::SignatureParts;
using dorvale::test::SigningKey;

namespace {

// The file that every signature here covers; tamper cases change a copy of it and never this
// vector.
const std::vector<std::uint8_t> kFile = bytes_of("#!/bin/sh\necho new version\n");

/// Parses both files and verifies `data`; the first failure's text, or "" when all passed.
std::string verify_text(const std::string& key_setting, const std::string& signature_setting,
                        const std::vector<std::uint8_t>& data) {
  // Each stage returns at its first error, so the text names the earliest stage that failed: key
  // parsing, then signature parsing, then verification.
  auto key = minisign::parse_public_key(key_setting);
  if (!key) return key.error().text;
  auto signature = minisign::parse_signature(signature_setting);
  if (!signature) return signature.error().text;
  auto verified = minisign::verify(key.value(), signature.value(), data);
  // Success gives the empty string, so a refusal case can never expect "".
  return verified ? "" : verified.error().text;
}

TEST(Minisign, PublicKeySettingIsTheBase64OfTheKeyFile) {
  const auto key = SigningKey::generate();
  const std::string setting = key.public_key_setting();
  // The comment line is a 39-character prefix, 16 hex digits and a newline (56 bytes). The key
  // line is the Base64 of 2 + 8 + 32 = 42 bytes (56 characters) plus a newline. Those 113 bytes
  // encode as 38 groups of four, which gives 152 characters.
  EXPECT_EQ(setting.size(), 152u);
  auto parsed = minisign::parse_public_key(setting);
  ASSERT_TRUE(parsed) << parsed.error().text;
  EXPECT_EQ(parsed->key_id, key.key_id);
  EXPECT_EQ(parsed->key, key.public_key);
}

TEST(Minisign, AcceptsPlainAndPrehashedSignaturesOfTheFile) {
  const auto key = SigningKey::generate();
  // Both algorithm markers are covered: "Ed" signs the file itself and "ED" signs its BLAKE2b
  // digest.
  for (const bool prehashed : {false, true}) {
    SCOPED_TRACE(prehashed ? "prehashed" : "plain");
    const auto parts = sign(key, kFile, prehashed);
    auto signature = minisign::parse_signature(parts.file_base64());
    ASSERT_TRUE(signature) << signature.error().text;
    EXPECT_EQ(signature->algorithm, prehashed ? minisign::Signature::Algorithm::Prehashed
                                              : minisign::Signature::Algorithm::Plain);
    // The parsed comment is the text after the "trusted comment: " prefix, which here is the
    // signer's default.
    EXPECT_EQ(signature->trusted_comment, "timestamp:1700000000\tfile:dorvale");
    EXPECT_EQ(verify_text(key.public_key_setting(), parts.file_base64(), kFile), "");
  }
}

TEST(Minisign, AcceptsAFileWrittenWithWindowsLineBreaks) {
  const auto key = SigningKey::generate();
  // Every "\n" in the file text becomes "\r\n", and verification must still succeed, so the reader
  // has to ignore a "\r" before each line break.
  std::string text = sign(key, kFile, true).file_text();
  std::string crlf;
  for (const char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(verify_text(key.public_key_setting(), base64(crlf), kFile), "");
}

// One refusal scenario: a name that becomes the test's suffix, an alteration applied after
// signing, and the exact text that verify_text must return.
struct RefusalCase {
  std::string name;
  /// Alters what is verified: the key setting, the signature parts or the file.
  std::function<void(std::string& key, SignatureParts& parts, std::vector<std::uint8_t>& file)>
      alter;
  std::string expected_error;
};

class MinisignRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(MinisignRefusal, RefusesWhatWasNotSignedByTheConfiguredKey) {
  const auto& test_case = GetParam();
  // Each case runs for both algorithms with a freshly generated key, so an alteration cannot rely
  // on one key's bytes.
  for (const bool prehashed : {false, true}) {
    SCOPED_TRACE(prehashed ? "prehashed" : "plain");
    const auto key = SigningKey::generate();
    std::string key_setting = key.public_key_setting();
    SignatureParts parts = sign(key, kFile, prehashed);
    std::vector<std::uint8_t> file = kFile;
    // The alteration comes after signing, so the signature still describes the original key and
    // file.
    test_case.alter(key_setting, parts, file);
    EXPECT_EQ(verify_text(key_setting, parts.file_base64(), file), test_case.expected_error);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MinisignRefusal,
    ::testing::
        Values(RefusalCase{"AnotherKeyId",
                           [](std::string& key, SignatureParts&, std::vector<std::uint8_t>&) {
                             // A new key brings a new random 8-byte key id, so the signature's id
                             // no longer names the configured key.
                             key = SigningKey::generate().public_key_setting();
                           },
                           "the update was signed with another key than the configured one"},
               RefusalCase{"SameKeyIdOtherKey",
                           [](std::string& key, SignatureParts& parts, std::vector<std::uint8_t>&) {
                             // The other key takes over the signature's id, which passes the id
                             // comparison and leaves the Ed25519 check itself to reject the
                             // signature.
                             auto other = SigningKey::generate();
                             other.key_id = parts.key_id;
                             key = other.public_key_setting();
                           },
                           "the update's signature does not match the downloaded file"},
               RefusalCase{"TamperedFile",
                           [](std::string&, SignatureParts&, std::vector<std::uint8_t>& file) {
                             // Flips the lowest bit of the final byte; a single changed bit in the
                             // file must be caught.
                             file.back() ^= 0x01;
                           },
                           "the update's signature does not match the downloaded file"},
               RefusalCase{"TruncatedFile",
                           [](std::string&, SignatureParts&, std::vector<std::uint8_t>& file) {
                             // A file one byte shorter must not verify either.
                             file.pop_back();
                           },
                           "the update's signature does not match the downloaded file"},
               RefusalCase{"AlgorithmSwitched",
                           [](std::string&, SignatureParts& parts, std::vector<std::uint8_t>&) {
                             // Swaps the plain and prehashed markers. The signature bytes were
                             // made over the other message (file versus digest), and the global
                             // signature does not cover the marker, so the file check must follow
                             // the marker to fail.
                             parts.algorithm = parts.algorithm == "Ed" ? "ED" : "Ed";
                           },
                           "the update's signature does not match the downloaded file"},
               RefusalCase{"TamperedTrustedComment",
                           [](std::string&, SignatureParts& parts, std::vector<std::uint8_t>&) {
                             // Only the file name in the comment changes; the global signature
                             // covers the signature bytes followed by this text, so any edit shows
                             // there.
                             parts.trusted_comment = "timestamp:1700000000\tfile:other";
                           },
                           "the update signature's trusted comment does not match its global "
                           "signature"},
               RefusalCase{"TamperedGlobalSignature",
                           [](std::string&, SignatureParts& parts, std::vector<std::uint8_t>&) {
                             // Flips the top bit of byte 5 of the 64-byte global signature.
                             parts.global_signature[5] ^= 0x80;
                           },
                           "the update signature's trusted comment does not match its global "
                           "signature"},
               RefusalCase{"UnknownAlgorithm",
                           [](std::string&, SignatureParts& parts, std::vector<std::uint8_t>&) {
                             // "Ex" is neither marker, so parsing refuses it before any key is
                             // used.
                             parts.algorithm = "Ex";
                           },
                           "invalid update signature: unknown signature algorithm"},
               RefusalCase{
                   "NoUntrustedComment",
                   [](std::string&, SignatureParts& parts, std::vector<std::uint8_t>&) {
                     // Without the "untrusted comment: " prefix the first line is not recognised,
                     // which is reported as the general structure error.
                     parts.untrusted_comment = "signature from minisign secret key";
                   },
                   "invalid update signature: expected an untrusted comment, a signature, a "
                   "trusted comment and a global signature"},
               RefusalCase{"KeyOfAnotherAlgorithm",
                           [](std::string& key, SignatureParts&, std::vector<std::uint8_t>&) {
                             // 2 + 40 = 42 bytes is the right length for a key line, so only the
                             // algorithm marker is wrong.
                             std::string line = "Xd" + std::string(40, 'k');
                             key = base64("untrusted comment: minisign public key\n" +
                                          base64(line) + "\n");
                           },
                           "invalid update public key: the key is not an Ed25519 key"},
               RefusalCase{"ShortKey",
                           [](std::string& key, SignatureParts&, std::vector<std::uint8_t>&) {
                             // 2 + 20 = 22 bytes falls short of the 42 a key line needs, while the
                             // marker is right.
                             key = base64("untrusted comment: minisign public key\n" +
                                          base64(std::string("Ed") + std::string(20, 'k')) + "\n");
                           },
                           "invalid update public key: the key has the wrong length"},
               RefusalCase{"KeyWithoutCommentLine",
                           [](std::string& key, SignatureParts&, std::vector<std::uint8_t>&) {
                             // Decodes the valid setting and keeps everything after its first
                             // newline, which leaves only the key line.
                             auto decoded = minisign::decode_base64(key);
                             std::string text(decoded->begin(), decoded->end());
                             key = base64(text.substr(text.find('\n') + 1));
                           },
                           "invalid update public key: expected a comment line and a key line"},
               RefusalCase{"KeyNotBase64",
                           [](std::string& key, SignatureParts&, std::vector<std::uint8_t>&) {
                             // "*" lies outside the Base64 alphabet, so the outer decoding fails
                             // before any line is read.
                             key = "not*base64";
                           },
                           "invalid update public key: not Base64 text"},
               RefusalCase{"KeyLineNotBase64",
                           [](std::string& key, SignatureParts&, std::vector<std::uint8_t>&) {
                             // The outer Base64 is valid but the key line inside it holds "!",
                             // which is reported as a separate, inner error.
                             key = base64("untrusted comment: minisign public key\nRWQ!!!\n");
                           },
                           "invalid update public key: the key line is not Base64 text"}),
    [](const auto& case_info) { return case_info.param.name; });

TEST(Minisign, RefusesMalformedSignatureFiles) {
  const auto key = SigningKey::generate();
  const auto parts = sign(key, kFile, true);
  // The valid global signature line, reused by cases that break some other line.
  const std::string global_line = base64(parts.global_signature);
  struct Case {
    std::string name;
    std::string setting;
    std::string expected_error;
  };
  // Lengths are checked after decoding. "ED12345678" is 10 bytes against the 2 + 8 + 64 = 74 a
  // signature line needs, and 32 bytes of 'g' against 64 for the global signature. A space at
  // offset 8 shows that whitespace inside the outer Base64 is refused. Leaving out the comment
  // line gives three lines, which counts as wrong structure.
  const std::vector<Case> cases = {
      {"not Base64", "%%%", "invalid update signature: not Base64 text"},
      {"Base64 with a space inside", parts.file_base64().insert(8, " "),
       "invalid update signature: not Base64 text"},
      {"empty", "",
       "invalid update signature: expected an untrusted comment, a signature, a trusted comment "
       "and a global signature"},
      {"signature line not Base64",
       base64(parts.untrusted_comment + "\nRUQ*\ntrusted comment: x\n" + global_line + "\n"),
       "invalid update signature: the signature line is not Base64 text"},
      {"signature line too short",
       base64(parts.untrusted_comment + "\n" + base64(std::string("ED12345678")) +
              "\ntrusted comment: x\n" + global_line + "\n"),
       "invalid update signature: the signature has the wrong length"},
      {"global signature not Base64",
       base64(parts.untrusted_comment + "\n" + parts.signature_line() +
              "\ntrusted comment: x\n@@@\n"),
       "invalid update signature: the global signature line is not Base64 text"},
      {"global signature too short",
       base64(parts.untrusted_comment + "\n" + parts.signature_line() + "\ntrusted comment: x\n" +
              base64(std::string(32, 'g')) + "\n"),
       "invalid update signature: the global signature has the wrong length"},
      {"trusted comment line missing",
       base64(parts.untrusted_comment + "\n" + parts.signature_line() + "\n" + global_line + "\n"),
       "invalid update signature: expected an untrusted comment, a signature, a trusted comment "
       "and a global signature"},
  };
  // Only parsing runs here, so no key is involved.
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    auto signature = minisign::parse_signature(test_case.setting);
    ASSERT_FALSE(signature);
    EXPECT_EQ(signature.error().text, test_case.expected_error);
  }
}

/// `text` with its first "/" replaced by `byte`; empty when it has none.
std::string with_byte_for_slash(std::string text, unsigned char byte) {
  // Only the first "/" is replaced; the empty result lets callers notice text that holds none.
  const auto slash = text.find('/');
  if (slash == std::string::npos) return "";
  text[slash] = static_cast<char>(byte);
  return text;
}

TEST(Minisign, Base64TextWithAByteFrom0x80To0xFFIsRefused) {
  // libsodium's decoder reads each of these bytes as "/": the text would decode to the same
  // bytes as with the "/" in its place.
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    SCOPED_TRACE(byte);
    const std::string text = with_byte_for_slash("QUJ/", static_cast<unsigned char>(byte));
    auto decoded = minisign::decode_base64(text);
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.error().text, "not Base64 text");
  }
  // The unaltered text decodes, so each refusal above comes from the one replaced byte.
  EXPECT_TRUE(minisign::decode_base64("QUJ/"));
}

TEST(Minisign, KeyAndSignatureFilesWithAByteFrom0x80To0xFFAreRefused) {
  // Keys and signatures whose Base64 holds a "/", so that the byte can take its place: the lines
  // hold bytes 0xFF, and "???" in a comment puts a "/" into the Base64 of the file at any
  // alignment.
  const SigningKey key = SigningKey::generate();
  SignatureParts parts = sign(key, kFile, true, "timestamp:1700000000\tfile:dorvale???");
  // The key id and global signature are overwritten after signing. These files are only parsed,
  // never verified, so it does not matter that they no longer match the key.
  parts.key_id = {0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00};
  parts.global_signature.fill(0xff);
  const auto key_file = [](const std::string& key_line) {
    return base64("untrusted comment: minisign public key???\n" + key_line + "\n");
  };
  std::string key_line_bytes = "Ed";
  key_line_bytes.append(parts.key_id.begin(), parts.key_id.end());
  key_line_bytes.append(key.public_key.begin(), key.public_key.end());
  const std::string key_line = base64(key_line_bytes);
  // signature_file rebuilds this same four-line layout with chosen signature and global lines.
  const std::string signature_text = parts.file_text();
  const auto signature_file = [&](const std::string& signature_line,
                                  const std::string& global_line) {
    return base64(parts.untrusted_comment + "\n" + signature_line +
                  "\ntrusted comment: " + parts.trusted_comment + "\n" + global_line + "\n");
  };
  const std::string global_line = base64(parts.global_signature);
  // The unaltered key and both ways of writing the signature file must parse, so each refusal
  // below comes from the inserted byte alone.
  ASSERT_TRUE(minisign::parse_public_key(key_file(key_line)));
  ASSERT_TRUE(minisign::parse_signature(base64(signature_text)));
  ASSERT_TRUE(minisign::parse_signature(signature_file(parts.signature_line(), global_line)));

  struct Case {
    std::string name;
    std::string key;        // the key setting to parse, or
    std::string signature;  // the signature setting to parse
    std::string expected_error;
  };
  // Both ends of the range and two bytes between them.
  for (const unsigned char byte : {0x80, 0xA5, 0xC0, 0xFF}) {
    SCOPED_TRACE(static_cast<int>(byte));
    // Each case targets one layer: the outer setting, or the inner key, signature or global
    // signature line. The expected error names that layer.
    const std::vector<Case> cases = {
        {"key setting", with_byte_for_slash(key_file(key_line), byte), "",
         "invalid update public key: not Base64 text"},
        {"key line", key_file(with_byte_for_slash(key_line, byte)), "",
         "invalid update public key: the key line is not Base64 text"},
        {"signature setting", "", with_byte_for_slash(base64(signature_text), byte),
         "invalid update signature: not Base64 text"},
        {"signature line", "",
         signature_file(with_byte_for_slash(parts.signature_line(), byte), global_line),
         "invalid update signature: the signature line is not Base64 text"},
        {"global signature line", "",
         signature_file(parts.signature_line(), with_byte_for_slash(global_line, byte)),
         "invalid update signature: the global signature line is not Base64 text"},
    };
    for (const auto& test_case : cases) {
      SCOPED_TRACE(test_case.name);
      // Both fields empty means with_byte_for_slash found no "/" in the outer text it was given.
      ASSERT_FALSE(test_case.key.empty() && test_case.signature.empty()) << "no \"/\" to replace";
      // Exactly one field is filled; a filled key selects the key parser.
      if (!test_case.key.empty()) {
        auto parsed = minisign::parse_public_key(test_case.key);
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.error().text, test_case.expected_error);
      } else {
        auto parsed = minisign::parse_signature(test_case.signature);
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.error().text, test_case.expected_error);
      }
    }
  }
}

}  // namespace
