/*
 * Checks the front end embedded in the binary against the built files on disk. SetUp lists every
 * regular file under the build output folder and builds an AppContext from the embedded assets,
 * script hashes and default icon. The tests then compare keys, bytes, script hashes, the page's
 * script tags and the icon size.
 */
#include <gtest/gtest.h>
#include <sodium.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "config/app_context.hpp"
#include "lib/embedded_files.hpp"

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives a CSP hash source: SHA-256 in standard padded Base64, so 32 bytes become 44 characters,
// and the whole string is 8 + 44 + 1 = 53 characters.
std::string csp_sha256(const std::string& data) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(data.data()), data.size());
  // The encoded-length macro counts the terminating NUL that sodium_bin2base64 writes, so text can
  // be read as a C string.
  char text[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(text, sizeof text, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return "'sha256-" + std::string(text) + "'";
}

class EmbeddedFrontEnd : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::is_directory(dist)) << dist;
    for (const auto& entry : fs::recursive_directory_iterator(dist)) {
      if (entry.is_regular_file()) {
        files.insert("/" + fs::relative(entry.path(), dist).generic_string());
      }
    }
    auto built =
        dorvale::build_app_context(dorvale::embedded_assets(), dorvale::embedded_script_hashes(),
                                   {.rgba = dorvale::default_icon_rgba(),
                                    .width = dorvale::default_icon_width(),
                                    .height = dorvale::default_icon_height()},
                                   dorvale::ServiceSite{});
    ASSERT_TRUE(built.ok()) << built.error().text;
    context = std::move(built).value();
  }

  const fs::path dist =
      fs::read_symlink("/proc/self/exe").parent_path() / DORVALE_FRONTEND_DIST_FROM_TESTS;
  std::set<std::string> files;
  dorvale::platform::AppContext context;
};

TEST_F(EmbeddedFrontEnd, ServesEveryBuiltFileByteForByte) {
  const auto keys = context.assets->keys();
  // Set equality fails both on an embedded file missing from disk and on a built file left out of
  // the binary.
  EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()), files);
  EXPECT_TRUE(files.contains("/index.html"));
  for (const auto& key : files) {
    const auto served = context.assets->get(key);
    ASSERT_TRUE(served.has_value()) << key;
    EXPECT_TRUE(*served == read_file(dist / key.substr(1))) << key;
  }
}

TEST_F(EmbeddedFrontEnd, HashesEachScriptInSourceForm) {
  std::vector<std::string> expected;
  for (const auto& key : files) {
    // Expected hashes follow the set's sorted order, so script_hashes() must list the .js files in
    // key order; each hash covers the served, decompressed bytes.
    if (key.ends_with(".js")) expected.push_back(csp_sha256(*context.assets->get(key)));
  }
  // Without this check, the comparison below would also pass when there are no scripts at all.
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(context.assets->script_hashes(), expected);
  for (const auto& hash : context.assets->script_hashes()) EXPECT_EQ(hash.size(), 53u) << hash;
}

TEST_F(EmbeddedFrontEnd, PageLoadsItsScriptFromAFileOnly) {
  const std::string page = *context.assets->get("/index.html");
  std::size_t at = 0;
  int scripts = 0;
  while ((at = page.find("<script", at)) != std::string::npos) {
    const auto tag_end = page.find('>', at);
    ASSERT_NE(tag_end, std::string::npos);
    const std::string tag = page.substr(at, tag_end - at + 1);
    EXPECT_NE(tag.find(" src=\""), std::string::npos) << tag;
    // The closing tag must follow the opening tag directly, so a script with both a src and an
    // inline body fails.
    EXPECT_EQ(page.compare(tag_end + 1, 9, "</script>"), 0) << "inline code after " << tag;
    ++scripts;
    at = tag_end;
  }
  EXPECT_EQ(scripts, 1);
}

TEST_F(EmbeddedFrontEnd, DefaultIconIsTheFirstIconImageAsRgba) {
  EXPECT_EQ(context.default_icon_width, 32);
  EXPECT_EQ(context.default_icon_height, 32);
  // 32 × 32 pixels × 4 bytes = 4096.
  EXPECT_EQ(context.default_icon_rgba.size(), 4096u);
}

}  // namespace
