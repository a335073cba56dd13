/*
 * Pins the decoding rules of decode_base64_payload with a table of inputs and expected results.
 * Only the standard alphabet is accepted, from zero to three trailing '=' pass, and bits left over
 * after the last whole byte are dropped rather than refused. Any character after an '=', and any
 * whitespace, URL-safe character, non-ASCII byte or NUL, makes the whole text refused.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "lib/base64_payload.hpp"

namespace {

using dorvale::decode_base64_payload;

// name becomes the test name through the lambda at the end of the instantiation.
struct DecodeCase {
  const char* name;
  std::string text;
  std::optional<std::string> bytes;  // nothing: the text is refused
};

class Base64Payload : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Base64Payload, DecodesByTheRules) {
  EXPECT_EQ(decode_base64_payload(GetParam().text), GetParam().bytes);
}

// Worked numbers: "QQ" is 12 bits, one whole byte with 4 bits dropped. "QUJDR" gives three bytes
// from its first group, and its lone last character's 6 bits cannot make a byte. Strings that hold
// a NUL are built with an explicit length so the NUL is not taken as their end.
INSTANTIATE_TEST_SUITE_P(
    Cases, Base64Payload,
    ::testing::Values(
        DecodeCase{"Empty", "", ""}, DecodeCase{"FullGroups", "QUJDREVG", "ABCDEF"},
        DecodeCase{"WholeAlphabet",
                   "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/",
                   std::string("\x00\x10\x83\x10\x51\x87\x20\x92\x8b\x30\xd3\x8f\x41\x14\x93"
                               "\x51\x55\x97\x61\x96\x9b\x71\xd7\x9f\x82\x18\xa3\x92\x59\xa7"
                               "\xa2\x9a\xab\xb2\xdb\xaf\xc3\x1c\xb3\xd3\x5d\xb7\xe3\x9e\xbb"
                               "\xf3\xdf\xbf",
                               48)},
        DecodeCase{"TwoCharacters", "QQ", "A"}, DecodeCase{"TwoCharactersOneEquals", "QQ=", "A"},
        DecodeCase{"TwoCharactersTwoEquals", "QQ==", "A"},
        DecodeCase{"TwoCharactersThreeEquals", "QQ===", "A"},
        DecodeCase{"LeftOverBitsDropped", "QR==", "A"},
        DecodeCase{"LoneLastCharacterGivesNoByte", "QUJDR", "ABC"},
        DecodeCase{"LoneCharacterBeforeEquals", "Q=", ""}, DecodeCase{"OnlyEquals", "==", ""},
        DecodeCase{"DataAfterEquals", "QQ=QQ", std::nullopt},
        DecodeCase{"DataAfterEqualsRun", "QUJD==A", std::nullopt},
        DecodeCase{"Space", "QU JD", std::nullopt},
        DecodeCase{"LineBreak", "QUJD\nREVG", std::nullopt},
        DecodeCase{"LineBreakAfterEquals", "QQ==\n", std::nullopt},
        DecodeCase{"Hyphen", "QU-D", std::nullopt}, DecodeCase{"LowLine", "QU_D", std::nullopt},
        DecodeCase{"NonAscii", "QU\xEF\xBC\xA1", std::nullopt},
        DecodeCase{"NulCharacter", std::string("QU\0D", 4), std::nullopt}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
