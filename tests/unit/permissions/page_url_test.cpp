#include "platform/page_url.hpp"

#include <gtest/gtest.h>

#include <string>

namespace dorvale::platform {
namespace {

TEST(EscapeStrayPercents, WritesOnlyPercentsThatBeginNoEscape) {
  struct Case {
    std::string url;
    std::string escaped;
  };
  for (const auto& c : {
           Case{"https://crowdworks.jp/login/?rate=100%",
                "https://crowdworks.jp/login/?rate=100%25"},
           Case{"https://crowdworks.jp/#50%", "https://crowdworks.jp/#50%25"},
           Case{"https://crowdworks.jp/%zz", "https://crowdworks.jp/%25zz"},
           Case{"https://crowdworks.jp/%a", "https://crowdworks.jp/%25a"},
           Case{"https://crowdworks.jp/%%41", "https://crowdworks.jp/%25%41"},
           Case{"https://crowdworks.jp/%2f%E3%81%82", "https://crowdworks.jp/%2f%E3%81%82"},
           Case{"%", "%25"},
           Case{"", ""},
       }) {
    EXPECT_EQ(escape_stray_percents(c.url), c.escaped) << c.url;
  }
}

TEST(ParsePageUrl, ReadsAStrayPercentAsItselfAndTheRestStrictly) {
  const auto parsed = parse_page_url("https://crowdworks.jp:8443/login/?rate=100%#50%");
  ASSERT_TRUE(parsed) << parsed.error().text;
  GUri* uri = parsed.value().get();
  EXPECT_STREQ(g_uri_get_scheme(uri), "https");
  EXPECT_STREQ(g_uri_get_host(uri), "crowdworks.jp");
  EXPECT_EQ(g_uri_get_port(uri), 8443);
  EXPECT_STREQ(g_uri_get_path(uri), "/login/");

  // A stray "%" in the host stays part of the host.
  const auto host = parse_page_url("https://crowdworks.jp%/login/");
  ASSERT_TRUE(host) << host.error().text;
  EXPECT_STREQ(g_uri_get_host(host.value().get()), "crowdworks.jp%");

  for (const char* refused : {"", "crowdworks.jp/login/", " https://crowdworks.jp/",
                              "https://crowdworks.jp:99999/", "http://[::1/timesheets"}) {
    const auto failed = parse_page_url(refused);
    ASSERT_FALSE(failed) << refused;
    EXPECT_FALSE(failed.error().text.empty()) << refused;
  }
}

}  // namespace
}  // namespace dorvale::platform
