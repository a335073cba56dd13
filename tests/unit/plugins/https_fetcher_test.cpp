#include "platform/plugins/https_fetcher.hpp"

#include <gtest/gtest.h>

#include <string>

using dorvale::platform::plugins::FetchLimits;
using dorvale::platform::plugins::is_https_url;
using dorvale::platform::plugins::make_curl_fetcher;

namespace {

using namespace std::chrono_literals;

TEST(HttpsFetcher, RecognisesHttpsUrls) {
  for (const std::string url : {"https://updates.example/latest.json", "HTTPS://Example.com/"}) {
    EXPECT_TRUE(is_https_url(url)) << url;
  }
  for (const std::string url :
       {"http://updates.example/latest.json", "https://", "https:/x", "ftp://updates.example/",
        "file:///etc/passwd", " https://x", "httpsx://y", ""}) {
    EXPECT_FALSE(is_https_url(url)) << url;
  }
}

TEST(HttpsFetcher, RefusesEveryOtherSchemeBeforeConnecting) {
  const auto fetcher = make_curl_fetcher("Dorvale/test");
  for (const std::string url :
       {"http://127.0.0.1:1/latest.json", "file:///etc/hostname", "ftp://127.0.0.1:1/x"}) {
    SCOPED_TRACE(url);
    auto body = fetcher->get(url, FetchLimits{});
    ASSERT_FALSE(body);
    EXPECT_EQ(body.error().text, "refused to download " + url + ": only https is allowed");
  }
}

TEST(HttpsFetcher, AnUnreachableServerIsAnErrorNamingTheUrl) {
  const auto fetcher = make_curl_fetcher("Dorvale/test");
  const std::string url = "https://127.0.0.1:1/latest.json";
  auto body = fetcher->get(url, FetchLimits{2s, 5s, 1024});
  ASSERT_FALSE(body);
  EXPECT_EQ(body.error().text.rfind("cannot download " + url + ": ", 0), 0u) << body.error().text;
}

}  // namespace
