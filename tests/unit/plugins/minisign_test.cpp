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

const std::vector<std::uint8_t> kFile = bytes_of("#!/bin/sh\necho new version\n");

/// Parses both files and verifies `data`; the first failure's text, or "" when all passed.
std::string verify_text(const std::string& key_setting, const std::string& signature_setting,
                        const std::vector<std::uint8_t>& data) {
  auto key = minisign::parse_public_key(key_setting);
  if (!key) return key.error().text;
  auto signature = minisign::parse_signature(signature_setting);
  if (!signature) return signature.error().text;
  auto verified = minisign::verify(key.value(), signature.value(), data);
  return verified ? "" : verified.error().text;
}

TEST(Minisign, PublicKeySettingIsTheBase64OfTheKeyFile) {
  const auto key = SigningKey::generate();
  const std::string setting = key.public_key_setting();
  EXPECT_EQ(setting.size(), 152u);
  auto parsed = minisign::parse_public_key(setting);
  ASSERT_TRUE(parsed) << parsed.error().text;
  EXPECT_EQ(parsed->key_id, key.key_id);
  EXPECT_EQ(parsed->key, key.public_key);
}

TEST(Minisign, AcceptsPlainAndPrehashedSignaturesOfTheFile) {
  const auto key = SigningKey::generate();
  for (const bool prehashed : {false, true}) {
    SCOPED_TRACE(prehashed ? "prehashed" : "plain");
    const auto parts = sign(key, kFile, prehashed);
    auto signature = minisign::parse_signature(parts.file_base64());
    ASSERT_TRUE(signature) << signature.error().text;
    EXPECT_EQ(signature->algorithm, prehashed ? minisign::Signature::Algorithm::Prehashed
                                              : minisign::Signature::Algorithm::Plain);
    EXPECT_EQ(signature->trusted_comment, "timestamp:1700000000\tfile:dorvale");
    EXPECT_EQ(verify_text(key.public_key_setting(), parts.file_base64(), kFile), "");
  }
}

TEST(Minisign, AcceptsAFileWrittenWithWindowsLineBreaks) {
  const auto key = SigningKey::generate();
  std::string text = sign(key, kFile, true).file_text();
  std::string crlf;
  for (const char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(verify_text(key.public_key_setting(), base64(crlf), kFile), "");
}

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
  for (const bool prehashed : {false, true}) {
    SCOPED_TRACE(prehashed ? "prehashed" : "plain");
    const auto key = SigningKey::generate();
    std::string key_setting = key.public_key_setting();
    SignatureParts parts = sign(key, kFile, prehashed);
    std::vector<std::uint8_t> file = kFile;
    test_case.alter(key_setting, parts, file);
    EXPECT_EQ(verify_text(key_setting, parts.file_base64(), file), test_case.expected_error);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MinisignRefusal,
    ::testing::
        Values(RefusalCase{"AnotherKeyId",
                           [](std::string& key, SignatureParts&, std::vector<std::uint8_t>&) {
                             key = SigningKey::generate().public_key_setting();
                           },
                           "the update was signed with another key than the configured one"},
               RefusalCase{"SameKeyIdOtherKey",
                           [](std::string& key, SignatureParts& parts, std::vector<std::uint8_t>&) {
                             auto other = SigningKey::generate();
                             other.key_id = parts.key_id;
                             key = other.public_key_setting();
                           },
                           "the update's signature does not match the downloaded file"},
               RefusalCase{"TamperedFile",
                           [](std::string&, SignatureParts&, std::vector<std::uint8_t>& file) {
                             file.back() ^= 0x01;
                           },
                           "the update's signature does not match the downloaded file"},
               RefusalCase{"TruncatedFile",
                           [](std::string&, SignatureParts&, std::vector<std::uint8_t>& file) {
                             file.pop_back();
                           },
                           "the update's signature does not match the downloaded file"},
               RefusalCase{"AlgorithmSwitched",
                           [](std::string&, SignatureParts& parts, std::vector<std::uint8_t>&) {
                             parts.algorithm = parts.algorithm == "Ed" ? "ED" : "Ed";
                           },
                           "the update's signature does not match the downloaded file"},
               RefusalCase{"TamperedTrustedComment",
                           [](std::string&, SignatureParts& parts, std::vector<std::uint8_t>&) {
                             parts.trusted_comment = "timestamp:1700000000\tfile:other";
                           },
                           "the update signature's trusted comment does not match its global "
                           "signature"},
               RefusalCase{"TamperedGlobalSignature",
                           [](std::string&, SignatureParts& parts, std::vector<std::uint8_t>&) {
                             parts.global_signature[5] ^= 0x80;
                           },
                           "the update signature's trusted comment does not match its global "
                           "signature"},
               RefusalCase{"UnknownAlgorithm",
                           [](std::string&, SignatureParts& parts, std::vector<std::uint8_t>&) {
                             parts.algorithm = "Ex";
                           },
                           "invalid update signature: unknown signature algorithm"},
               RefusalCase{
                   "NoUntrustedComment",
                   [](std::string&, SignatureParts& parts, std::vector<std::uint8_t>&) {
                     parts.untrusted_comment = "signature from minisign secret key";
                   },
                   "invalid update signature: expected an untrusted comment, a signature, a "
                   "trusted comment and a global signature"},
               RefusalCase{"KeyOfAnotherAlgorithm",
                           [](std::string& key, SignatureParts&, std::vector<std::uint8_t>&) {
                             std::string line = "Xd" + std::string(40, 'k');
                             key = base64("untrusted comment: minisign public key\n" +
                                          base64(line) + "\n");
                           },
                           "invalid update public key: the key is not an Ed25519 key"},
               RefusalCase{"ShortKey",
                           [](std::string& key, SignatureParts&, std::vector<std::uint8_t>&) {
                             key = base64("untrusted comment: minisign public key\n" +
                                          base64(std::string("Ed") + std::string(20, 'k')) + "\n");
                           },
                           "invalid update public key: the key has the wrong length"},
               RefusalCase{"KeyWithoutCommentLine",
                           [](std::string& key, SignatureParts&, std::vector<std::uint8_t>&) {
                             auto decoded = minisign::decode_base64(key);
                             std::string text(decoded->begin(), decoded->end());
                             key = base64(text.substr(text.find('\n') + 1));
                           },
                           "invalid update public key: expected a comment line and a key line"},
               RefusalCase{"KeyNotBase64",
                           [](std::string& key, SignatureParts&, std::vector<std::uint8_t>&) {
                             key = "not*base64";
                           },
                           "invalid update public key: not Base64 text"},
               RefusalCase{"KeyLineNotBase64",
                           [](std::string& key, SignatureParts&, std::vector<std::uint8_t>&) {
                             key = base64("untrusted comment: minisign public key\nRWQ!!!\n");
                           },
                           "invalid update public key: the key line is not Base64 text"}),
    [](const auto& case_info) { return case_info.param.name; });

TEST(Minisign, RefusesMalformedSignatureFiles) {
  const auto key = SigningKey::generate();
  const auto parts = sign(key, kFile, true);
  const std::string global_line = base64(parts.global_signature);
  struct Case {
    std::string name;
    std::string setting;
    std::string expected_error;
  };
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
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    auto signature = minisign::parse_signature(test_case.setting);
    ASSERT_FALSE(signature);
    EXPECT_EQ(signature.error().text, test_case.expected_error);
  }
}

}  // namespace
