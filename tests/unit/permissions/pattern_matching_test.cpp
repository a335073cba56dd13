#include <gtest/gtest.h>

#include <string>

#include "platform/permissions.hpp"

using dorvale::platform::glob_match;
using dorvale::platform::url_pattern_match;
using dorvale::platform::url_pattern_valid;

namespace {

struct GlobCase {
  std::string pattern;
  std::string text;
  bool matches;
};

class GlobMatch : public testing::TestWithParam<GlobCase> {};

TEST_P(GlobMatch, AnswersAsExpected) {
  const auto& c = GetParam();
  EXPECT_EQ(glob_match(c.pattern, c.text), c.matches) << c.pattern << " vs " << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Labels, GlobMatch,
    testing::Values(GlobCase{"main", "main", true}, GlobCase{"main", "Main", false},
                    GlobCase{"main", "main ", false}, GlobCase{"main", "mai", false},
                    GlobCase{"main", "", false}, GlobCase{"", "", true},
                    GlobCase{"", "main", false}, GlobCase{"*", "", true},
                    GlobCase{"*", "crowdworks-browser", true},
                    GlobCase{"crowdworks-*", "crowdworks-browser", true},
                    GlobCase{"crowdworks-*", "crowdworks", false},
                    GlobCase{"*-browser", "crowdworks-browser", true},
                    GlobCase{"m?in", "main", true}, GlobCase{"m?in", "min", false},
                    GlobCase{"a*b*c", "aXbYbZc", true}, GlobCase{"a*b*c", "aXbYbZ", false},
                    // backtracking past an early partial match
                    GlobCase{"*ab", "aab", true}, GlobCase{"*a*a", "bababa", true},
                    GlobCase{"**", "x", true}, GlobCase{"/*", "/timesheets/2024", true},
                    GlobCase{"/*", "", false},
                    // a "*" in the text is matched by the wildcard, not taken as its end
                    GlobCase{"/*", "/*ublic/timesheets", true}, GlobCase{"a*", "a*b", true},
                    GlobCase{"*x", "*ax", true}, GlobCase{"a*c", "a*", false}));

struct UrlCase {
  std::string pattern;
  std::string url;
  bool matches;
};

class UrlPatternMatch : public testing::TestWithParam<UrlCase> {};

TEST_P(UrlPatternMatch, AnswersAsExpected) {
  const auto& c = GetParam();
  EXPECT_EQ(url_pattern_match(c.pattern, c.url), c.matches) << c.pattern << " vs " << c.url;
}

INSTANTIATE_TEST_SUITE_P(
    ServiceSite, UrlPatternMatch,
    testing::Values(
        UrlCase{"https://crowdworks.jp/*", "https://crowdworks.jp/", true},
        UrlCase{"https://crowdworks.jp/*", "https://crowdworks.jp", true},
        UrlCase{"https://crowdworks.jp/*", "https://crowdworks.jp/login/", true},
        UrlCase{"https://crowdworks.jp/*", "https://crowdworks.jp/a/b/c?x=1#frag", true},
        UrlCase{"https://crowdworks.jp/*", "HTTPS://CrowdWorks.JP/timesheets", true},
        UrlCase{"https://crowdworks.jp/*", "https://crowdworks.jp:443/timesheets", true},
        // No port in the pattern: the scheme's well-known port only.
        UrlCase{"https://crowdworks.jp/*", "https://crowdworks.jp:8443/timesheets", false},
        UrlCase{"https://crowdworks.jp/*", "https://crowdworks.jp:80/timesheets", false},
        UrlCase{"https://crowdworks.jp/*", "https://crowdworks.jp:444/", false},
        UrlCase{"https://crowdworks.jp/*", "https://crowdworks.jp:443@evil.example/", false},
        UrlCase{"https://crowdworks.jp/*", "https://user@crowdworks.jp/", true},
        UrlCase{"https://crowdworks.jp/*", "http://crowdworks.jp/", false},
        UrlCase{"https://crowdworks.jp/*", "https://crowdworks.jp.evil.com/", false},
        UrlCase{"https://crowdworks.jp/*", "https://evil.com/crowdworks.jp/", false},
        UrlCase{"https://crowdworks.jp/*", "https://crowdworks.jp@evil.com/", false},
        UrlCase{"https://crowdworks.jp/*", "https://www.crowdworks.jp/", false},
        UrlCase{"https://crowdworks.jp/*", "https://crowdworks.jp%2fevil.com/", false},
        UrlCase{"https://crowdworks.jp/*", "wss://crowdworks.jp/", false},
        UrlCase{"https://crowdworks.jp/*", "dorvale://localhost/index.html", false},
        UrlCase{"https://crowdworks.jp/*", "about:blank", false},
        UrlCase{"https://crowdworks.jp/*", "", false},
        UrlCase{"https://crowdworks.jp/*", "crowdworks.jp/", false},
        // A "%" that begins no escape is read as itself; the host stays strict.
        UrlCase{"https://crowdworks.jp/*", "https://crowdworks.jp/%zz", true},
        UrlCase{"https://crowdworks.jp/*", "https://crowdworks.jp/login/?rate=100%", true},
        UrlCase{"https://crowdworks.jp/*", "https://crowdworks.jp/timesheets#50%", true},
        UrlCase{"https://crowdworks.jp/*", "https://crowdworks.jp/%", true},
        UrlCase{"https://crowdworks.jp/*", "https://crowdworks.jp%/", false},
        UrlCase{"https://crowdworks.jp/*", "https://crowdworks.jp%zz/", false},
        UrlCase{"https://crowdworks.jp/*", "https://crowdworks.jp.evil.example/?rate=100%", false},
        UrlCase{"https://crowdworks.jp/*", "http://crowdworks.jp/?rate=100%", false},
        UrlCase{"https://crowdworks.jp/*", "https://crowdworks.jp:8443/?rate=100%", false},
        UrlCase{"https://crowdworks.jp/*", "https://crowdworks.jp/\t", true},
        UrlCase{"https://crowdworks.jp/*", " https://crowdworks.jp/", false},
        UrlCase{"https://crowdworks.jp/*", "https://crowdworks.jp\t/", false},
        UrlCase{"https://crowdworks.jp/*", "https://crowdworks.jp;evil.example/", false},
        UrlCase{"https://crowdworks.jp/*", "https://crowdworks.jp:99999/", false},
        UrlCase{"https://crowdworks.jp/*", "https://crowdworks.jp/*ublic/timesheets", true}));

INSTANTIATE_TEST_SUITE_P(
    PortsAndPaths, UrlPatternMatch,
    testing::Values(
        UrlCase{"http://127.0.0.1:8123/*", "http://127.0.0.1:8123/login/", true},
        UrlCase{"http://127.0.0.1:8123/*", "http://127.0.0.1:8124/login/", false},
        UrlCase{"http://127.0.0.1:8123/*", "http://127.0.0.1/login/", false},
        UrlCase{"https://crowdworks.jp:443/*", "https://crowdworks.jp/x", true},
        UrlCase{"http://localhost:80/*", "http://localhost/", true},
        UrlCase{"http://127.0.0.1/*", "http://127.0.0.1:80/login/", true},
        UrlCase{"http://127.0.0.1/*", "http://127.0.0.1:8080/login/", false},
        UrlCase{"http://127.0.0.1/*", "http://127.0.0.1:443/login/", false},
        UrlCase{"dorvale://localhost/*", "dorvale://localhost/index.html", true},
        UrlCase{"dorvale://localhost/*", "dorvale://localhost:1/index.html", false},
        UrlCase{"https://crowdworks.jp/timesheets*", "https://crowdworks.jp/timesheets/1", true},
        UrlCase{"https://crowdworks.jp/timesheets*", "https://crowdworks.jp/login", false},
        UrlCase{"https://crowdworks.jp/", "https://crowdworks.jp/", true},
        UrlCase{"https://crowdworks.jp/", "https://crowdworks.jp/x", false},
        UrlCase{"https://*.crowdworks.jp/*", "https://www.crowdworks.jp/x", true},
        UrlCase{"https://*.crowdworks.jp/*", "https://crowdworks.jp/x", false}));

INSTANTIATE_TEST_SUITE_P(
    OpenerScope, UrlPatternMatch,
    testing::Values(UrlCase{"https://*", "https://example.com/support?q=1", true},
                    UrlCase{"https://*", "https://example.com:8443", false},
                    UrlCase{"https://*", "https://example.com:443", true},
                    UrlCase{"https://*", "http://example.com/", false},
                    UrlCase{"http://*", "http://example.com/", true},
                    UrlCase{"mailto:*", "mailto:support@example.com?subject=Dorvale", true},
                    UrlCase{"mailto:*", "MAILTO:support@example.com", true},
                    UrlCase{"tel:*", "tel:+81-3-0000-0000", true},
                    UrlCase{"tel:*", "mailto:a@example.com", false},
                    UrlCase{"https://*", "file:///etc/passwd", false},
                    UrlCase{"https://*", "javascript:alert(1)", false},
                    UrlCase{"https://*", "https:relative-looking", false},
                    UrlCase{"not a pattern", "https://example.com/", false}));

TEST(UrlPatternValid, AcceptsAbsolutePatternsOnly) {
  for (const char* pattern :
       {"https://crowdworks.jp/*", "https://*", "mailto:*", "tel:*", "http://127.0.0.1:8123/*"}) {
    EXPECT_TRUE(url_pattern_valid(pattern)) << pattern;
  }
  for (const char* pattern : {"", "crowdworks.jp/*", "/*", "https://crowdworks.jp:99999/*"}) {
    EXPECT_FALSE(url_pattern_valid(pattern)) << pattern;
  }
}

}  // namespace
