/*
 * Tests the semantic version parser and its ordering. A version has numeric major, minor and patch
 * parts, pre-release identifiers split at dots, and build metadata kept as one string. Text that
 * breaks the format, including leading zeros and numbers beyond 64 bits, is refused with a message
 * quoting it. Build metadata takes no part in comparisons.
 */
#include "platform/plugins/semantic_version.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using dorvale::platform::plugins::parse_semantic_version;
using dorvale::platform::plugins::SemanticVersion;

namespace {

// On failure the test is marked failed, and a default version is returned so the caller's checks
// can still run.
SemanticVersion parsed(const std::string& text) {
  auto version = parse_semantic_version(text);
  EXPECT_TRUE(version) << text;
  return version ? version.value() : SemanticVersion{};
}

TEST(SemanticVersion, ReadsAllParts) {
  const auto version = parsed("12.0.345-rc.1.x-y+build.7");
  EXPECT_EQ(version.major, 12u);
  EXPECT_EQ(version.minor, 0u);
  EXPECT_EQ(version.patch, 345u);
  // Hyphens stay inside identifiers; only dots separate them.
  EXPECT_EQ(version.pre_release, (std::vector<std::string>{"rc", "1", "x-y"}));
  EXPECT_EQ(version.build, "build.7");
}

TEST(SemanticVersion, RefusesWhatIsNoSemanticVersion) {
  // Refused: leading zeros in numeric parts and numeric pre-release identifiers, empty
  // identifiers, "_", surrounding spaces, and 18446744073709551616, one more than the largest
  // 64-bit value.
  for (const std::string text : {"", "1", "1.2", "1.2.3.4", "v1.2.3", "01.2.3", "1.02.3", "1.2.03",
                                 "1.2.3-", "1.2.3-01", "1.2.3-a..b", "1.2.3+", "1.2.3-a_b",
                                 " 1.2.3", "1.2.3 ", "1.-2.3", "18446744073709551616.0.0"}) {
    SCOPED_TRACE(text);
    auto version = parse_semantic_version(text);
    ASSERT_FALSE(version);
    EXPECT_EQ(version.error().text, "\"" + text + "\" is not a semantic version");
  }
}

// Numeric identifiers compare as numbers (2 < 10) and sort before alphanumeric ones. When one list
// is the prefix of another, the longer list is higher (alpha < alpha.1), and any pre-release sorts
// before its release.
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
  // Only adjacent pairs are compared, with both operators each time.
  for (std::size_t i = 0; i + 1 < ascending.size(); ++i) {
    SCOPED_TRACE(ascending[i] + " < " + ascending[i + 1]);
    EXPECT_LT(parsed(ascending[i]), parsed(ascending[i + 1]));
    EXPECT_GT(parsed(ascending[i + 1]), parsed(ascending[i]));
  }
}

TEST(SemanticVersion, IgnoresBuildMetadataWhenComparing) {
  // Equal even though the build metadata differs.
  EXPECT_EQ(parsed("1.1.0+linux"), parsed("1.1.0"));
  EXPECT_EQ(parsed("1.1.0-rc.1+a"), parsed("1.1.0-rc.1+b"));
}

}  // namespace
