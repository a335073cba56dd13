/*
 * Tests build_app_context. It carries the product configuration, assets, script hashes and default
 * icon into an AppContext, and it takes updater settings given at launch. It fails on an
 * unparsable endpoint, site or icon. A separate test checks the form of the built-in update
 * endpoint and public key.
 */
#include <glib.h>
#include <gtest/gtest.h>
#include <sodium.h>

#include <string>
#include <vector>

#include "config/app_config.hpp"
#include "config/app_context.hpp"

using dorvale::DefaultIcon;
using dorvale::ServiceSite;
using dorvale::platform::UpdaterConfig;

namespace {

DefaultIcon tiny_icon() {
  // 2 × 3 pixels at 4 bytes each gives 24 bytes, all set to 0xff.
  return {.rgba = std::vector<std::uint8_t>(2 * 3 * 4, 0xff), .width = 2, .height = 3};
}

TEST(BuildAppContext, CarriesTheConfigurationAssetsAndIcon) {
  const std::vector<std::uint8_t> no_bytes;
  // An asset with no packed bytes at all still lets the build succeed; only its key is checked
  // afterwards.
  auto context = dorvale::build_app_context({{"/index.html", no_bytes}}, {"'sha256-x'"},
                                            tiny_icon(), ServiceSite{});
  ASSERT_TRUE(context.ok()) << context.error().text;
  EXPECT_EQ(context->config.package.version, "1.1.0");
  EXPECT_EQ(context->config.updater.endpoints, std::vector<std::string>{dorvale::UPDATE_ENDPOINT});
  ASSERT_NE(context->assets, nullptr);
  EXPECT_EQ(context->assets->keys(), std::vector<std::string>{"/index.html"});
  EXPECT_EQ(context->assets->script_hashes(), std::vector<std::string>{"'sha256-x'"});
  EXPECT_EQ(context->default_icon_width, 2);
  EXPECT_EQ(context->default_icon_height, 3);
  EXPECT_EQ(context->default_icon_rgba.size(), 24u);
}

TEST(BuildAppContext, TakesTheUpdaterSettingsGivenAtLaunch) {
  const UpdaterConfig updater{.endpoints = {"http://127.0.0.1:9000/latest.json"},
                              .pubkey = "dGVzdA=="};
  // Updater settings go in as the fifth argument, and the context must carry them in place of the
  // built-in endpoint and key.
  auto context = dorvale::build_app_context({}, {}, tiny_icon(), ServiceSite{}, updater);
  ASSERT_TRUE(context.ok()) << context.error().text;
  EXPECT_EQ(context->config.updater.endpoints, updater.endpoints);
  EXPECT_EQ(context->config.updater.pubkey, updater.pubkey);
}

TEST(BuildAppContext, FailsOnWhatCannotBeParsed) {
  struct Case {
    std::string description;
    ServiceSite site;
    UpdaterConfig updater;
    DefaultIcon icon;
  };
  // The pubkey is left empty here, and each case breaks only one input, so a failure comes from
  // the input the description names.
  const UpdaterConfig good_updater{.endpoints = {"https://example.com/latest.json"}, .pubkey = ""};
  // The short icon has 23 bytes where 2 × 3 × 4 = 24 are needed; the last case gives zero size and
  // no pixels.
  const std::vector<Case> cases = {
      {"relative updater endpoint", {}, {.endpoints = {"/latest.json"}, .pubkey = ""}, tiny_icon()},
      {"service site without a scheme",
       {.base_url = "crowdworks.jp", .host = "crowdworks.jp"},
       good_updater,
       tiny_icon()},
      {"icon pixels short of its size",
       {},
       good_updater,
       {.rgba = std::vector<std::uint8_t>(23), .width = 2, .height = 3}},
      {"icon without pixels", {}, good_updater, {.rgba = {}, .width = 0, .height = 0}},
  };
  for (const auto& c : cases) {
    auto context = dorvale::build_app_context({}, {}, c.icon, c.site, c.updater);
    EXPECT_FALSE(context.ok()) << c.description;
  }
}

TEST(AppConfig, UpdaterSettingsHaveTheExpectedForm) {
  // g_uri_parse returns null when the string is not an absolute URI, so a relative endpoint stops
  // the test here.
  GUri* endpoint = g_uri_parse(dorvale::UPDATE_ENDPOINT, G_URI_FLAGS_NONE, nullptr);
  ASSERT_NE(endpoint, nullptr);
  EXPECT_STREQ(g_uri_get_scheme(endpoint), "https");
  EXPECT_STREQ(g_uri_get_path(endpoint), "/latest.json");
  g_uri_unref(endpoint);

  // The Base64 of a minisign public key file: a comment line, then the key line, which is
  // itself Base64 of "Ed", an 8-byte key id and a 32-byte Ed25519 key.
  const std::string key_file_b64 = dorvale::UPDATE_PUBLIC_KEY;
  // 152 Base64 characters decode to at most 152 / 4 × 3 = 114 bytes, and the buffer below, sized
  // to the input, has room for that.
  ASSERT_EQ(key_file_b64.size(), 152u);
  std::vector<unsigned char> file(key_file_b64.size());
  std::size_t file_size = 0;
  ASSERT_EQ(sodium_base642bin(file.data(), file.size(), key_file_b64.data(), key_file_b64.size(),
                              nullptr, &file_size, nullptr, sodium_base64_VARIANT_ORIGINAL),
            0);
  const std::string text(file.begin(), file.begin() + static_cast<long>(file_size));
  const auto newline = text.find('\n');
  ASSERT_NE(newline, std::string::npos);
  // rfind from position 0 can match only at the start, so this checks for a prefix.
  EXPECT_EQ(text.rfind("untrusted comment: ", 0), 0u);
  std::string key_line = text.substr(newline + 1);
  ASSERT_FALSE(key_line.empty());
  // A trailing newline is dropped, because no characters are given to ignore and the decoder must
  // accept the whole line.
  if (key_line.back() == '\n') key_line.pop_back();
  std::vector<unsigned char> key(key_line.size());
  std::size_t key_size = 0;
  ASSERT_EQ(sodium_base642bin(key.data(), key.size(), key_line.data(), key_line.size(), nullptr,
                              &key_size, nullptr, sodium_base64_VARIANT_ORIGINAL),
            0);
  // 2 + 8 + 32 = 42 bytes.
  ASSERT_EQ(key_size, 42u);
  EXPECT_EQ(key[0], 'E');
  EXPECT_EQ(key[1], 'd');
}

}  // namespace
