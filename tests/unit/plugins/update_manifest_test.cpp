/*
 * Checks parse_update_manifest, which turns manifest JSON text and a platform key into one of two
 * results. On success it is a manifest holding the version (as text and parsed), the optional
 * notes and date, and the url and signature of that platform's entry. On failure it is an error
 * whose text names the faulty field by its dotted path. Every test passes kUpdatePlatform and
 * expects the "linux-x86_64" entry to be chosen, and the tests cover valid input, absent or null
 * optional fields, each kind of malformed field, and input nested deeper than the reader accepts.
 */
#include "platform/plugins/update_manifest.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using dorvale::platform::plugins::kUpdatePlatform;
using dorvale::platform::plugins::parse_update_manifest;

namespace {

TEST(UpdateManifest, ReadsTheEntryOfThisPlatform) {
  const std::string text = R"({
    "version": "1.2.0",
    "notes": "Faster fetches\nSmaller window",
    "pub_date": "2025-03-01T10:00:00Z",
    "platforms": {
      "windows-x86_64": {"url": "https://updates.example/Dorvale.msi", "signature": "d2lu"},
      "linux-x86_64": {"url": "https://updates.example/dorvale", "signature": "bGludXg="}
    }
  })";
  auto manifest = parse_update_manifest(text, kUpdatePlatform);
  // The streamed error text is built only when the assertion fails, so manifest.error() is never
  // read from a successful result.
  ASSERT_TRUE(manifest) << manifest.error().text;
  EXPECT_EQ(manifest->version, "1.2.0");
  // "1.2.0" splits into major 1, minor 2 and patch 0; only the minor part is checked here.
  EXPECT_EQ(manifest->parsed_version.minor, 2u);
  EXPECT_EQ(manifest->notes, std::optional<std::string>("Faster fetches\nSmaller window"));
  EXPECT_EQ(manifest->pub_date, std::optional<std::string>("2025-03-01T10:00:00Z"));
  // Both platform entries are present, and the linux url and signature are expected, so the
  // windows entry is passed over.
  EXPECT_EQ(manifest->url, "https://updates.example/dorvale");
  EXPECT_EQ(manifest->signature, "bGludXg=");
}

TEST(UpdateManifest, NotesAndDateAreOptional) {
  // The first pass leaves both fields out and the second sets them to null; both must come back as
  // nullopt. The comma that ends the second text keeps the JSON valid once it is spliced in before
  // "platforms".
  for (const std::string extra : {"", R"("notes": null, "pub_date": null,)"}) {
    SCOPED_TRACE(extra);
    // A pre-release version such as "2.0.0-beta.1" must parse as well.
    const std::string text = R"({"version": "2.0.0-beta.1", )" + extra +
                             R"( "platforms": {"linux-x86_64": {"url": "u", "signature": "s"}}})";
    auto manifest = parse_update_manifest(text, kUpdatePlatform);
    ASSERT_TRUE(manifest) << manifest.error().text;
    EXPECT_EQ(manifest->notes, std::nullopt);
    EXPECT_EQ(manifest->pub_date, std::nullopt);
  }
}

TEST(UpdateManifest, RefusesManifestsItCannotUse) {
  const std::string platforms = R"("platforms": {"linux-x86_64": {"url": "u", "signature": "s"}})";
  struct Case {
    std::string text;
    std::string expected_error;
  };
  // Any syntax error collapses to "not JSON". Type errors quote the value found and the kind
  // expected. A missing platform is reported without the "invalid update manifest" prefix, and
  // only once "platforms" is itself a map. "1.2" is refused because a semantic version needs three
  // parts.
  const std::vector<Case> cases = {
      {"<html>502 Bad Gateway</html>", "invalid update manifest: not JSON"},
      {"", "invalid update manifest: not JSON"},
      {R"(["1.2.0"])", "invalid update manifest: invalid type: sequence, expected a map"},
      {"{" + platforms + "}", "invalid update manifest: missing field `version`"},
      {R"({"version": 12, )" + platforms + "}",
       "invalid update manifest: `version`: invalid type: integer `12`, expected a string"},
      {R"({"version": "1.2", )" + platforms + "}",
       "invalid update manifest: `version`: \"1.2\" is not a semantic version"},
      {R"({"version": "1.2.0", "notes": ["a"], )" + platforms + "}",
       "invalid update manifest: `notes`: invalid type: sequence, expected a string"},
      {R"({"version": "1.2.0", "pub_date": 5, )" + platforms + "}",
       "invalid update manifest: `pub_date`: invalid type: integer `5`, expected a string"},
      {R"({"version": "1.2.0"})", "invalid update manifest: missing field `platforms`"},
      {R"({"version": "1.2.0", "platforms": []})",
       "invalid update manifest: `platforms`: invalid type: sequence, expected a map"},
      {R"({"version": "1.2.0", "platforms": {"darwin-aarch64": {"url": "u", "signature": "s"}}})",
       "the update manifest offers no download for the platform \"linux-x86_64\""},
      {R"({"version": "1.2.0", "platforms": {"linux-x86_64": "u"}})",
       "invalid update manifest: `platforms.linux-x86_64`: invalid type: string \"u\", expected "
       "a map"},
      {R"({"version": "1.2.0", "platforms": {"linux-x86_64": {"signature": "s"}}})",
       "invalid update manifest: missing field `platforms.linux-x86_64.url`"},
      {R"({"version": "1.2.0", "platforms": {"linux-x86_64": {"url": "u"}}})",
       "invalid update manifest: missing field `platforms.linux-x86_64.signature`"},
      {R"({"version": "1.2.0", "platforms": {"linux-x86_64": {"url": "u", "signature": null}}})",
       "invalid update manifest: `platforms.linux-x86_64.signature`: invalid type: null, expected "
       "a string"},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.text);
    auto manifest = parse_update_manifest(test_case.text, kUpdatePlatform);
    ASSERT_FALSE(manifest);
    EXPECT_EQ(manifest.error().text, test_case.expected_error);
  }
}

// The manifest comes from the network: no nesting, however deep, may crash the reader.
TEST(UpdateManifest, RefusesAManifestNestedTooDeeply) {
  const std::string platforms = R"("platforms": {"linux-x86_64": {"url": "u", "signature": "s"}})";
  // nested(3) gives "[[[]]]", three arrays deep.
  const auto nested = [](std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
  };
  // The huge depth and the depth just past the limit must both give the same "not JSON" text as a
  // syntax error.
  for (const std::string& extra :
       {R"("extra": )" + nested(100000) + ", ", R"("extra": )" + nested(33) + ", "}) {
    auto manifest = parse_update_manifest(
        R"({"version": "1.2.0", )" + extra + R"("notes": null, )" + platforms + "}",
        kUpdatePlatform);
    ASSERT_FALSE(manifest);
    EXPECT_EQ(manifest.error().text, "invalid update manifest: not JSON");
  }

  // Counting the outer object, 31 arrays make 32 levels and are accepted, while 33 arrays make 34
  // levels and are refused, so the accepted limit is 32 or 33 levels.
  auto manifest = parse_update_manifest(
      R"({"version": "1.2.0", "extra": )" + nested(31) + ", " + platforms + "}", kUpdatePlatform);
  EXPECT_TRUE(manifest) << manifest.error().text;
}

}  // namespace
