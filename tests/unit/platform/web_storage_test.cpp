/*
 * Checks where web_storage_dirs puts the web views' data and cache folders given the XDG data
 * home, XDG cache home and HOME values and an identifier, how home_folder falls back to the
 * account's home from the password database, and which URIs asset_key_for turns into asset paths.
 */
#include "platform/webkit/web_storage.hpp"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include "platform/webkit/app_scheme.hpp"

namespace dorvale::platform::webkit {
namespace {

TEST(WebStorageTest, FoldersNamedByTheIdentifierUnderTheXdgHomes) {
  struct Case {
    const char* data_home;
    const char* cache_home;
    const char* home;
    std::string data;
    std::string cache;
  };
  // Absolute XDG values win; otherwise the folders go under HOME/.local/share and HOME/.cache, and
  // HOME is not needed when both XDG values are absolute.
  const std::vector<Case> cases = {
      {"/x/data", "/x/cache", "/home/u", "/x/data/com.brenholt.dorvale",
       "/x/cache/com.brenholt.dorvale"},
      {nullptr, nullptr, "/home/u", "/home/u/.local/share/com.brenholt.dorvale",
       "/home/u/.cache/com.brenholt.dorvale"},
      // Empty or relative values do not count.
      {"", "relative/cache", "/home/u", "/home/u/.local/share/com.brenholt.dorvale",
       "/home/u/.cache/com.brenholt.dorvale"},
      {"/x/data", "/x/cache", nullptr, "/x/data/com.brenholt.dorvale",
       "/x/cache/com.brenholt.dorvale"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    const auto dirs = web_storage_dirs(c.data_home, c.cache_home, c.home, "com.brenholt.dorvale");
    ASSERT_TRUE(dirs) << dirs.error().text;
    EXPECT_EQ(dirs->data, c.data);
    EXPECT_EQ(dirs->cache, c.cache);
  }
}

TEST(WebStorageTest, FailsWithoutAFolder) {
  const auto no_home = web_storage_dirs(nullptr, nullptr, nullptr, "com.brenholt.dorvale");
  ASSERT_FALSE(no_home);
  EXPECT_EQ(no_home.error().text, "cannot find a folder for the web views' data: HOME is not set");
  // Each identifier is refused even with every folder given: empty, a parent reference, or one
  // holding a slash.
  for (const std::string identifier : {"", "..", "a/b"}) {
    const auto bad = web_storage_dirs("/x", "/y", "/home/u", identifier);
    ASSERT_FALSE(bad) << identifier;
    EXPECT_EQ(bad.error().text,
              "the application identifier `" + identifier + "` cannot name a folder");
  }
}

TEST(WebStorageTest, EmptyHomeCountsAsUnset) {
  // Reads the account's home directly so the fallback can be compared with it.
  const passwd* account = ::getpwuid(::getuid());
  ASSERT_NE(account, nullptr);
  const std::string account_home = account->pw_dir;
  ASSERT_FALSE(account_home.empty());
  EXPECT_EQ(home_folder("/home/u"), "/home/u");
  EXPECT_EQ(home_folder(nullptr), account_home);
  EXPECT_EQ(home_folder(""), account_home);

  // Passes the fallback as HOME, so the data folder must land under the account's .local/share.
  const auto dirs =
      web_storage_dirs(nullptr, nullptr, home_folder("").c_str(), "com.brenholt.dorvale");
  ASSERT_TRUE(dirs) << dirs.error().text;
  EXPECT_EQ(dirs->data, std::filesystem::path(account_home) / ".local/share/com.brenholt.dorvale");
}

TEST(AppSchemeTest, AssetKeyIsThePathOfAnApplicationPage) {
  struct Case {
    std::string uri;
    std::optional<std::string> key;
  };
  // Only dorvale URIs on localhost without a port give a key: the path, with the query and
  // fragment dropped and %20 decoded to a space.
  const std::vector<Case> cases = {
      {"dorvale://localhost/index.html", "/index.html"},
      {"dorvale://localhost/assets/index-gXG4nx6I.js", "/assets/index-gXG4nx6I.js"},
      {"dorvale://localhost/index.html?x=1#/settings", "/index.html"},
      {"dorvale://localhost/a%20b.css", "/a b.css"},
      {"dorvale://localhost/", "/"},
      {"dorvale://elsewhere/index.html", std::nullopt},
      {"dorvale://localhost:8080/index.html", std::nullopt},
      {"https://localhost/index.html", std::nullopt},
      {"not a uri", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    EXPECT_EQ(asset_key_for(c.uri), c.key);
  }
}

}  // namespace
}  // namespace dorvale::platform::webkit
