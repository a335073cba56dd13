/*
 * Tests AssetProvider against data compressed here with the Brotli encoder. A fixture packs a
 * small page, a large script and an empty string, and adds damaged streams. The tests check
 * lookups, key order, script hashes and the MIME type chosen from a file name's extension.
 */
#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/assets.hpp"

using dorvale::platform::AssetProvider;
using dorvale::platform::EmbeddedAsset;

namespace {

std::vector<std::uint8_t> brotli(const std::string& data) {
  // The buffer is the encoder's worst-case size plus slack; on success BrotliEncoderCompress
  // writes the used length into size, and the vector is cut to that length.
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(data.size()) + 16);
  std::size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, data.size(),
                                    reinterpret_cast<const std::uint8_t*>(data.data()), &size,
                                    out.data()));
  out.resize(size);
  return out;
}

// Text that compresses far beyond the decoder's output chunk, so that decoding takes many
// rounds.
std::string large_text() {
  std::string text;
  // 40000 rows with varying numbers give a text of some hundreds of kilobytes that still
  // compresses well.
  for (int i = 0; i < 40000; ++i) text += "row " + std::to_string(i * 7919 % 10007) + ";\n";
  return text;
}

class AssetProviderTest : public testing::Test {
 protected:
  const std::string page = "<!doctype html><html lang=\"ja\"><div id=\"root\"></div></html>";
  const std::string script = large_text();
  const std::vector<std::uint8_t> page_packed = brotli(page);
  const std::vector<std::uint8_t> script_packed = brotli(script);
  const std::vector<std::uint8_t> empty_packed = brotli("");
  const std::vector<std::uint8_t> garbage = {0xde, 0xad, 0xbe, 0xef, 0x00, 0x11};
  // A valid stream missing its last two bytes, so the decoder runs out of input before the stream
  // ends.
  const std::vector<std::uint8_t> truncated{page_packed.begin(), page_packed.end() - 2};
  // A complete stream followed by one extra byte: the page itself decodes, but the test expects
  // the leftover byte to make the whole lookup fail.
  std::vector<std::uint8_t> trailing = [this] {
    auto bytes = page_packed;
    bytes.push_back(0x42);
    return bytes;
  }();

  // Keys map to packed bytes in this order, which keys() must return unchanged; the second list is
  // passed through as the script hashes.
  AssetProvider provider{{{"/index.html", page_packed},
                          {"/assets/index-abc.js", script_packed},
                          {"/empty.txt", empty_packed},
                          {"/garbage.css", garbage},
                          {"/truncated.html", truncated},
                          {"/trailing.html", trailing}},
                         {"'sha256-x'"}};
};

TEST_F(AssetProviderTest, AnswersTheDecompressedBytesOfAKey) {
  EXPECT_EQ(provider.get("/index.html"), page);
  EXPECT_EQ(provider.get("/assets/index-abc.js"), script);
  // Even an empty input yields a valid stream, which must decode to an empty string rather than to
  // nothing.
  EXPECT_EQ(provider.get("/empty.txt"), std::string());
}

TEST_F(AssetProviderTest, AnswersNothingForUnknownOrNearMissKeys) {
  // Lookup is exact: no case folding, no adding or trimming of slashes, and no stripping of a
  // query string.
  for (const char* key : {"", "/", "index.html", "/index.htm", "/INDEX.HTML", "/index.html/",
                          "/assets/index-abc.js?v=1", "/missing.png"}) {
    EXPECT_EQ(provider.get(key), std::nullopt) << key;
  }
}

TEST_F(AssetProviderTest, AnswersNothingForDamagedData) {
  EXPECT_EQ(provider.get("/garbage.css"), std::nullopt);
  EXPECT_EQ(provider.get("/truncated.html"), std::nullopt);
  EXPECT_EQ(provider.get("/trailing.html"), std::nullopt);
}

TEST_F(AssetProviderTest, EnumeratesKeysInOrderAndKeepsTheScriptHashes) {
  EXPECT_EQ(provider.keys(),
            (std::vector<std::string>{"/index.html", "/assets/index-abc.js", "/empty.txt",
                                      "/garbage.css", "/truncated.html", "/trailing.html"}));
  EXPECT_EQ(provider.script_hashes(), std::vector<std::string>{"'sha256-x'"});
}

TEST(AssetMimeType, FollowsTheExtensionOfTheFileName) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/index.html", "text/html"},
      {"/assets/index-gXG4nx6I.js", "text/javascript"},
      {"/assets/index-BlA9mIYb.css", "text/css"},
      {"/icons/32x32.png", "image/png"},
      {"/logo.SVG", "image/svg+xml"},
      {"/manifest.json", "application/json"},
      {"/favicon.ico", "image/x-icon"},
      {"/fonts/noto.woff2", "font/woff2"},
      {"/fonts/noto.woff", "font/woff"},
      {"/photo.jpeg", "image/jpeg"},
      {"/LICENSE", "application/octet-stream"},
      {"/.hidden", "application/octet-stream"},
      {"/assets.v2/readme", "application/octet-stream"},
      {"/archive.tar.gz", "application/octet-stream"},
      {"", "application/octet-stream"},
  };
  // Matching ignores case (.SVG), a dot in a folder name or a leading dot gives no extension, and
  // names with no known extension, .tar.gz among them, fall back to application/octet-stream.
  for (const auto& [key, type] : cases) EXPECT_EQ(AssetProvider::mime_type(key), type) << key;
}

}  // namespace
