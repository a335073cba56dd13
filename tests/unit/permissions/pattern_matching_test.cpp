#include <gtest/gtest.h>

#include <string>

#include "platform/permissions.hpp"

using dorvale::platform::glob_match;
using dorvale::platform::url_pattern_match;
using dorvale::platform::url_pattern_valid;

namespace {

struct GlobCase {
  std::string name;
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
    testing::Values(GlobCase{"ExactText", "main", "main", true},
                    GlobCase{"OtherCase", "main", "Main", false},
                    GlobCase{"TrailingSpace", "main", "main ", false},
                    GlobCase{"ShorterText", "main", "mai", false},
                    GlobCase{"EmptyText", "main", "", false},
                    GlobCase{"EmptyPatternEmptyText", "", "", true},
                    GlobCase{"EmptyPatternOtherText", "", "main", false},
                    GlobCase{"StarMatchesEmpty", "*", "", true},
                    GlobCase{"StarMatchesAny", "*", "crowdworks-browser", true},
                    GlobCase{"PrefixThenStar", "crowdworks-*", "crowdworks-browser", true},
                    GlobCase{"PrefixWithoutItsEnd", "crowdworks-*", "crowdworks", false},
                    GlobCase{"StarThenSuffix", "*-browser", "crowdworks-browser", true},
                    GlobCase{"QuestionMarkTakesOne", "m?in", "main", true},
                    GlobCase{"QuestionMarkNeedsOne", "m?in", "min", false},
                    GlobCase{"TwoStars", "a*b*c", "aXbYbZc", true},
                    GlobCase{"TwoStarsLastMissing", "a*b*c", "aXbYbZ", false},
                    // backtracking past an early partial match
                    GlobCase{"BacktrackPastPartialMatch", "*ab", "aab", true},
                    GlobCase{"BacktrackTwoStars", "*a*a", "bababa", true},
                    GlobCase{"DoubleStar", "**", "x", true},
                    GlobCase{"SlashStarPath", "/*", "/timesheets/2024", true},
                    GlobCase{"SlashStarEmpty", "/*", "", false},
                    // a "*" in the text is matched by the wildcard, not taken as its end
                    GlobCase{"StarInText", "/*", "/*ublic/timesheets", true},
                    GlobCase{"StarInTextAfterPrefix", "a*", "a*b", true},
                    GlobCase{"StarInTextBeforeSuffix", "*x", "*ax", true},
                    GlobCase{"StarInTextNotAtItsEnd", "a*c", "a*", false}),
    [](const auto& test) { return std::string(test.param.name); });

struct UrlCase {
  std::string name;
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
        UrlCase{"SiteRoot", "https://crowdworks.jp/*", "https://crowdworks.jp/", true},
        UrlCase{"NoPath", "https://crowdworks.jp/*", "https://crowdworks.jp", true},
        UrlCase{"LoginPath", "https://crowdworks.jp/*", "https://crowdworks.jp/login/", true},
        UrlCase{"DeepPathQueryAndFragment", "https://crowdworks.jp/*",
                "https://crowdworks.jp/a/b/c?x=1#frag", true},
        UrlCase{"UpperCaseSchemeAndHost", "https://crowdworks.jp/*",
                "HTTPS://CrowdWorks.JP/timesheets", true},
        UrlCase{"DefaultPortWritten", "https://crowdworks.jp/*",
                "https://crowdworks.jp:443/timesheets", true},
        // No port in the pattern: the scheme's well-known port only.
        UrlCase{"OtherPort", "https://crowdworks.jp/*", "https://crowdworks.jp:8443/timesheets",
                false},
        UrlCase{"HttpPort", "https://crowdworks.jp/*", "https://crowdworks.jp:80/timesheets",
                false},
        UrlCase{"NextPort", "https://crowdworks.jp/*", "https://crowdworks.jp:444/", false},
        UrlCase{"DefaultPortBeforeUserInfo", "https://crowdworks.jp/*",
                "https://crowdworks.jp:443@evil.example/", false},
        UrlCase{"UserInfoBeforeHost", "https://crowdworks.jp/*", "https://user@crowdworks.jp/",
                true},
        UrlCase{"HttpScheme", "https://crowdworks.jp/*", "http://crowdworks.jp/", false},
        UrlCase{"LookalikeHostSuffix", "https://crowdworks.jp/*", "https://crowdworks.jp.evil.com/",
                false},
        UrlCase{"HostInPath", "https://crowdworks.jp/*", "https://evil.com/crowdworks.jp/", false},
        UrlCase{"HostAsUserInfo", "https://crowdworks.jp/*", "https://crowdworks.jp@evil.com/",
                false},
        UrlCase{"Subdomain", "https://crowdworks.jp/*", "https://www.crowdworks.jp/", false},
        UrlCase{"EscapedSlashAfterHost", "https://crowdworks.jp/*",
                "https://crowdworks.jp%2fevil.com/", false},
        UrlCase{"WebSocketScheme", "https://crowdworks.jp/*", "wss://crowdworks.jp/", false},
        UrlCase{"AppScheme", "https://crowdworks.jp/*", "dorvale://localhost/index.html", false},
        UrlCase{"AboutBlank", "https://crowdworks.jp/*", "about:blank", false},
        UrlCase{"EmptyUrl", "https://crowdworks.jp/*", "", false},
        UrlCase{"NoScheme", "https://crowdworks.jp/*", "crowdworks.jp/", false},
        // A "%" that begins no escape is read as itself; the host stays strict.
        UrlCase{"StrayPercentInPath", "https://crowdworks.jp/*", "https://crowdworks.jp/%zz", true},
        UrlCase{"StrayPercentInQuery", "https://crowdworks.jp/*",
                "https://crowdworks.jp/login/?rate=100%", true},
        UrlCase{"StrayPercentInFragment", "https://crowdworks.jp/*",
                "https://crowdworks.jp/timesheets#50%", true},
        UrlCase{"LonePercentPath", "https://crowdworks.jp/*", "https://crowdworks.jp/%", true},
        UrlCase{"PercentAfterHost", "https://crowdworks.jp/*", "https://crowdworks.jp%/", false},
        UrlCase{"BadEscapeAfterHost", "https://crowdworks.jp/*", "https://crowdworks.jp%zz/",
                false},
        UrlCase{"LookalikeHostWithStrayPercent", "https://crowdworks.jp/*",
                "https://crowdworks.jp.evil.example/?rate=100%", false},
        UrlCase{"HttpSchemeWithStrayPercent", "https://crowdworks.jp/*",
                "http://crowdworks.jp/?rate=100%", false},
        UrlCase{"OtherPortWithStrayPercent", "https://crowdworks.jp/*",
                "https://crowdworks.jp:8443/?rate=100%", false},
        UrlCase{"TabInPath", "https://crowdworks.jp/*", "https://crowdworks.jp/\t", true},
        UrlCase{"LeadingSpace", "https://crowdworks.jp/*", " https://crowdworks.jp/", false},
        UrlCase{"TabAfterHost", "https://crowdworks.jp/*", "https://crowdworks.jp\t/", false},
        UrlCase{"SemicolonAfterHost", "https://crowdworks.jp/*",
                "https://crowdworks.jp;evil.example/", false},
        UrlCase{"PortOutOfRange", "https://crowdworks.jp/*", "https://crowdworks.jp:99999/", false},
        UrlCase{"StarInPath", "https://crowdworks.jp/*", "https://crowdworks.jp/*ublic/timesheets",
                true}),
    [](const auto& test) { return std::string(test.param.name); });

INSTANTIATE_TEST_SUITE_P(
    PortsAndPaths, UrlPatternMatch,
    testing::Values(
        UrlCase{"PatternPort", "http://127.0.0.1:8123/*", "http://127.0.0.1:8123/login/", true},
        UrlCase{"OtherPort", "http://127.0.0.1:8123/*", "http://127.0.0.1:8124/login/", false},
        UrlCase{"NoPortForPatternPort", "http://127.0.0.1:8123/*", "http://127.0.0.1/login/",
                false},
        UrlCase{"HttpsDefaultPortInPattern", "https://crowdworks.jp:443/*",
                "https://crowdworks.jp/x", true},
        UrlCase{"HttpDefaultPortInPattern", "http://localhost:80/*", "http://localhost/", true},
        UrlCase{"DefaultPortWritten", "http://127.0.0.1/*", "http://127.0.0.1:80/login/", true},
        UrlCase{"NonDefaultPort", "http://127.0.0.1/*", "http://127.0.0.1:8080/login/", false},
        UrlCase{"HttpsPortOnHttp", "http://127.0.0.1/*", "http://127.0.0.1:443/login/", false},
        UrlCase{"AppScheme", "dorvale://localhost/*", "dorvale://localhost/index.html", true},
        UrlCase{"AppSchemeWithPort", "dorvale://localhost/*", "dorvale://localhost:1/index.html",
                false},
        UrlCase{"PathPrefix", "https://crowdworks.jp/timesheets*",
                "https://crowdworks.jp/timesheets/1", true},
        UrlCase{"OtherPath", "https://crowdworks.jp/timesheets*", "https://crowdworks.jp/login",
                false},
        UrlCase{"ExactPath", "https://crowdworks.jp/", "https://crowdworks.jp/", true},
        UrlCase{"LongerPath", "https://crowdworks.jp/", "https://crowdworks.jp/x", false},
        UrlCase{"WildcardSubdomain", "https://*.crowdworks.jp/*", "https://www.crowdworks.jp/x",
                true},
        UrlCase{"BareHostForWildcardSubdomain", "https://*.crowdworks.jp/*",
                "https://crowdworks.jp/x", false}),
    [](const auto& test) { return std::string(test.param.name); });

INSTANTIATE_TEST_SUITE_P(
    OpenerScope, UrlPatternMatch,
    testing::Values(UrlCase{"AnyHttpsPage", "https://*", "https://example.com/support?q=1", true},
                    UrlCase{"OtherPort", "https://*", "https://example.com:8443", false},
                    UrlCase{"DefaultPortWritten", "https://*", "https://example.com:443", true},
                    UrlCase{"HttpForHttps", "https://*", "http://example.com/", false},
                    UrlCase{"AnyHttpPage", "http://*", "http://example.com/", true},
                    UrlCase{"MailtoWithSubject", "mailto:*",
                            "mailto:support@example.com?subject=Dorvale", true},
                    UrlCase{"UpperCaseMailto", "mailto:*", "MAILTO:support@example.com", true},
                    UrlCase{"Telephone", "tel:*", "tel:+81-3-0000-0000", true},
                    UrlCase{"MailtoForTel", "tel:*", "mailto:a@example.com", false},
                    UrlCase{"FileUrl", "https://*", "file:///etc/passwd", false},
                    UrlCase{"JavaScriptUrl", "https://*", "javascript:alert(1)", false},
                    UrlCase{"SchemeWithoutSlashes", "https://*", "https:relative-looking", false},
                    UrlCase{"InvalidPattern", "not a pattern", "https://example.com/", false}),
    [](const auto& test) { return std::string(test.param.name); });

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
