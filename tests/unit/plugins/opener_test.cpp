/*
 * Checks the URL scope of the opener plugin. The pure check matches a URL against "scheme:*"
 * patterns and returns the URL to open; the plugin built on it is driven through a windowless app.
 * The scope allows only mail, phone and web addresses. Scheme matching ignores case, and an
 * accepted URL comes back with its scheme in lower case. Refusals name the URL as it was given,
 * and bad arguments or unknown commands are answered as errors.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app.hpp"
#include "platform/plugins/opener_scope.hpp"
#include "platform/plugins/plugins.hpp"
#include "unit/support/windowless_app.hpp"

using dorvale::platform::plugins::check_opener_scope;

namespace {

// Each entry is a scheme followed by "*"; for the web entries the "//" is part of what must match.
const std::vector<std::string> kScope = {"mailto:*", "tel:*", "http://*", "https://*"};

TEST(OpenerScope, AllowsMailPhoneAndWebAddresses) {
  for (const std::string url :
       {"https://ko-fi.com/dorvale", "https://example.com/a/b?c=d#e", "http://example.com",
        "mailto:support@example.com", "tel:+81-3-1234-5678",
        // Schemes are case-insensitive.
        "HTTPS://example.com/Support", "Http://example.com", "Mailto:support@example.com",
        "TEL:+81-3-1234-5678"}) {
    SCOPED_TRACE(url);
    EXPECT_TRUE(check_opener_scope(kScope, url));
  }
}

TEST(OpenerScope, HandsOnTheUrlWithItsSchemeInLowerCase) {
  struct Case {
    std::string url;
    std::string opened;
  };
  // Only the scheme is lowered; host, path and query keep their case.
  for (const auto& c : {Case{"HTTPS://Example.com/A?B=C", "https://Example.com/A?B=C"},
                        Case{"Mailto:Support@Example.com", "mailto:Support@Example.com"},
                        Case{"https://example.com/", "https://example.com/"}}) {
    const auto allowed = check_opener_scope(kScope, c.url);
    ASSERT_TRUE(allowed) << c.url;
    EXPECT_EQ(allowed.value(), c.opened);
  }
}

TEST(OpenerScope, RefusesEveryOtherSchemeAndNamesTheUrl) {
  for (const std::string url :
       {"file:///etc/passwd", "javascript:alert(1)", "data:text/html,<script>x</script>",
        "ftp://example.com/file", "smb://server/share", "about:blank", "/home/user/report.txt", "",
        " https://example.com", "xhttps://example.com", "FILE:///etc/passwd", "JavaScript:alert(1)",
        "HTTPS:example.com", "1https://example.com", "ht tps://example.com"}) {
    SCOPED_TRACE(url);
    auto allowed = check_opener_scope(kScope, url);
    ASSERT_FALSE(allowed);
    // The message repeats the URL unchanged, including the empty one.
    EXPECT_EQ(allowed.error().text, "Not allowed to open URL " + url);
  }
}

TEST(OpenerScope, AnEmptyScopeAllowsNothing) {
  // With no patterns nothing can match.
  EXPECT_FALSE(check_opener_scope({}, "https://example.com"));
}

TEST(OpenerPlugin, RefusesUrlsOutsideItsScopeWithoutOpeningThem) {
  const auto app = std::make_shared<dorvale::testing::WindowlessApp>();
  auto plugin = dorvale::platform::plugins::make_opener_plugin();
  dorvale::platform::AppContext context;
  // initialize reads the scope from the context's config, and it must succeed before handle is
  // called.
  context.config.opener_scope = kScope;
  ASSERT_TRUE(plugin->initialize(*app, context));

  struct Case {
    std::string operation;
    dorvale::platform::Json args;
    std::string expected_error;
  };
  // The cases cover a URL outside the scope, a missing or non-string "url" argument, and a command
  // the plugin lacks.
  const std::vector<Case> cases = {
      {"open_url", {{"url", "file:///etc/passwd"}}, "Not allowed to open URL file:///etc/passwd"},
      {"open_url", dorvale::platform::Json::object(),
       "invalid args `url` for command `open_url`: missing field `url`"},
      {"open_url",
       {{"url", 5}},
       "invalid args `url` for command `open_url`: invalid type: integer `5`, expected a string"},
      {"reveal_item_in_dir",
       {{"path", "/tmp"}},
       "plugin `opener` has no command `reveal_item_in_dir`"},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.args.dump());
    // The call name joins "plugin:opener|" and the operation; handle replies through the call's
    // answer record.
    auto call =
        dorvale::testing::make_call(app, "plugin:opener|" + test_case.operation, test_case.args);
    plugin->handle(test_case.operation, call.invocation);
    // Each case must be answered, and answered as a failure.
    ASSERT_TRUE(call.answer->answered);
    EXPECT_FALSE(call.answer->ok);
    EXPECT_EQ(call.answer->value, test_case.expected_error);
  }
}

}  // namespace
