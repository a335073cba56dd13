/*
 * Checks that parse_semantic_version accepts exactly the well-formed strings in a table, splitting
 * them into numbers, pre-release identifiers and build text, and that parsed versions order by
 * precedence with build metadata left out of comparisons. Rejected strings must give an error
 * naming the text.
 */
#include "platform/semantic_version.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using dorvale::platform::parse_semantic_version;
using dorvale::platform::SemanticVersion;

namespace {

// Parses text the comparison tests rely on; a failure is recorded, and a default SemanticVersion
// is returned so the remaining comparisons still run.
SemanticVersion parsed(const std::string& text) {
  auto version = parse_semantic_version(text);
  EXPECT_TRUE(version) << text;
  return version ? version.value() : SemanticVersion{};
}

struct Parts {
  std::uint64_t major;
  std::uint64_t minor;
  std::uint64_t patch;
  std::vector<std::string> pre_release;
  std::string build;
};

struct VersionCase {
  std::string text;
  std::optional<Parts> parts;  // nothing when the text is no semantic version
};

// The table fixes the edges: the largest 64-bit major parses and one more is rejected, leading
// zeros are refused in the three numbers and in numeric pre-release identifiers but allowed in
// build text ("0-01.007"), hyphens may sit inside identifiers, and surrounding spaces are not
// trimmed.
TEST(SemanticVersion, ReadsOnlyWellFormedVersions) {
  const std::vector<VersionCase> cases = {
      {"1.1.0", Parts{1, 1, 0, {}, ""}},
      {"0.0.0", Parts{0, 0, 0, {}, ""}},
      {"10.20.30", Parts{10, 20, 30, {}, ""}},
      {"1.0.0-rc.1", Parts{1, 0, 0, {"rc", "1"}, ""}},
      {"1.0.0-alpha-1", Parts{1, 0, 0, {"alpha-1"}, ""}},
      {"1.0.0+build.5", Parts{1, 0, 0, {}, "build.5"}},
      {"1.0.0-0.3.7+exp.sha.5114f85", Parts{1, 0, 0, {"0", "3", "7"}, "exp.sha.5114f85"}},
      {"2.10.3-rc.1+b7", Parts{2, 10, 3, {"rc", "1"}, "b7"}},
      {"12.0.345-rc.1.x-y+build.7", Parts{12, 0, 345, {"rc", "1", "x-y"}, "build.7"}},
      {"1.2.3+0-01.007", Parts{1, 2, 3, {}, "0-01.007"}},
      {"18446744073709551615.0.0", Parts{18446744073709551615u, 0, 0, {}, ""}},
      {"", std::nullopt},
      {"1", std::nullopt},
      {"1.1", std::nullopt},
      {"1.2", std::nullopt},
      {"1.1.0.0", std::nullopt},
      {"1.2.3.4", std::nullopt},
      {"v1.1.0", std::nullopt},
      {"v1.2.3", std::nullopt},
      {"01.1.0", std::nullopt},
      {"01.2.3", std::nullopt},
      {"1.02.3", std::nullopt},
      {"1.2.03", std::nullopt},
      {"1.1.x", std::nullopt},
      {"1.-1.0", std::nullopt},
      {"1.-2.3", std::nullopt},
      {"1.1.0-", std::nullopt},
      {"1.2.3-", std::nullopt},
      {"1.1.0+", std::nullopt},
      {"1.2.3+", std::nullopt},
      {"1.1.0-01", std::nullopt},
      {"1.2.3-01", std::nullopt},
      {"1.1.0-a..b", std::nullopt},
      {"1.2.3-a..b", std::nullopt},
      {"1.2.3-a_b", std::nullopt},
      {" 1.2.3", std::nullopt},
      {"1.1.0 ", std::nullopt},
      {"1.2.3 ", std::nullopt},
      {"18446744073709551616.0.0", std::nullopt},
      {"99999999999999999999.0.0", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE('"' + c.text + '"');
    auto version = parse_semantic_version(c.text);
    if (!c.parts) {
      ASSERT_FALSE(version);
      // A rejected string must give exactly this message, quotes included.
      EXPECT_EQ(version.error().text, "\"" + c.text + "\" is not a semantic version");
      continue;
    }
    // Streams the parser's error text when a valid string is refused.
    ASSERT_TRUE(version) << version.error().text;
    EXPECT_EQ(version->major, c.parts->major);
    EXPECT_EQ(version->minor, c.parts->minor);
    EXPECT_EQ(version->patch, c.parts->patch);
    EXPECT_EQ(version->pre_release, c.parts->pre_release);
    EXPECT_EQ(version->build, c.parts->build);
  }
}

// Examples from the list: numeric identifiers compare as numbers (2 < 10) and sort below
// alphanumeric ones (10 < alpha), a shorter identifier list sorts below a longer one that starts
// the same (alpha < alpha.1), and any pre-release sorts below its release (1.0.0-rc.1 < 1.0.0).
TEST(SemanticVersion, OrdersByPrecedence) {
  // Each version is lower than the next.
  const std::vector<std::string> ascending = {"0.9.9",
                                              "1.0.0-0",
                                              "1.0.0-1",
                                              "1.0.0-2",
                                              "1.0.0-10",
                                              "1.0.0-alpha",
                                              "1.0.0-alpha.1",
                                              "1.0.0-alpha.beta",
                                              "1.0.0-beta",
                                              "1.0.0-beta.2",
                                              "1.0.0-beta.11",
                                              "1.0.0-rc.1",
                                              "1.0.0",
                                              "1.0.1",
                                              "1.1.0-rc.1",
                                              "1.1.0",
                                              "1.2.0",
                                              "1.10.0",
                                              "2.0.0",
                                              "10.0.0",
                                              "18446744073709551615.0.0"};
  // Checks each adjacent pair both ways, so both the less-than and the greater-than operator are
  // exercised.
  for (std::size_t i = 0; i + 1 < ascending.size(); ++i) {
    SCOPED_TRACE(ascending[i] + " < " + ascending[i + 1]);
    EXPECT_LT(parsed(ascending[i]), parsed(ascending[i + 1]));
    EXPECT_GT(parsed(ascending[i + 1]), parsed(ascending[i]));
  }
}

// Build text after + must not make two versions unequal, with or without a pre-release.
TEST(SemanticVersion, IgnoresBuildMetadataWhenComparing) {
  EXPECT_EQ(parsed("1.1.0+linux"), parsed("1.1.0"));
  EXPECT_EQ(parsed("1.1.0-rc.1+a"), parsed("1.1.0-rc.1+b"));
}

}  // namespace
