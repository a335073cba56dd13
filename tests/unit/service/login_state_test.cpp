/*
 * Tests track_login_state, which reads a navigated URL and, when its host and path tell a login
 * state, stores LoggedIn or LoggedOut in the app's session and emits one "crowdworks-login-state"
 * event whose payload is the state's text. Three parameter suites cover the service paths, other
 * hosts, schemes and ports, and stray percent signs. Each case runs against a fresh FakeApp.
 * Separate tests check that the configured site decides which host counts, that every telling
 * navigation is announced even when the state does not change, and that get_login_state answers
 * the stored state.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "lib/command_bodies.hpp"
#include "session/login_tracking.hpp"
#include "unit/service/fake_app.hpp"

namespace dorvale {
namespace {

using testing::FakeApp;

// One navigation and what it must tell: name becomes the gtest case suffix, and a told of nullopt
// means the state must stay Unknown and no event may be emitted.
struct NavigationCase {
  std::string name;
  std::string url;
  std::optional<std::string> told;  // the state stored and announced, or none
};

// gtest calls this to print a parameter in failure messages; printing just the URL shows the input
// instead of the struct's raw bytes.
void PrintTo(const NavigationCase& c, std::ostream* out) { *out << c.url; }

class LoginStateNavigation : public ::testing::TestWithParam<NavigationCase> {};

// A fresh FakeApp per case starts with state Unknown and no events. track_login_state answers true
// for every input, including text that is no URL, so only the state and the events show whether
// the navigation told anything.
TEST_P(LoginStateNavigation, StoresAndAnnouncesWhatThePathTells) {
  const auto& [name, url, told] = GetParam();
  const auto app = FakeApp::make();

  EXPECT_TRUE(track_login_state(*app, url));

  const auto events = app->events();
  // A non-telling navigation leaves the starting Unknown state and emits nothing.
  if (!told) {
    EXPECT_EQ(app->session().get(), LoginState::Unknown);
    EXPECT_TRUE(events.empty());
    return;
  }
  EXPECT_EQ(login_state_text(app->session().get()), *told);
  // ASSERT rather than EXPECT, so events[0] is never read from an empty list.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "crowdworks-login-state");
  EXPECT_EQ(events[0].payload, platform::Json(*told));
}

// These cases fix a plain prefix match on the path, with query and fragment ignored: "/jobsearch"
// starts with "/jobs" and "/loginhelp" with "/login", so both tell. "/log", "/logout" and
// "/timesheet" fall short of "/login" or "/timesheets" and tell nothing, and "?next=/jobs" after
// "/settings" does not count either.
INSTANTIATE_TEST_SUITE_P(
    ServicePaths, LoginStateNavigation,
    ::testing::Values(
        NavigationCase{"Jobs", "https://crowdworks.jp/jobs", "logged_in"},
        NavigationCase{"JobPage", "https://crowdworks.jp/jobs/123", "logged_in"},
        NavigationCase{"JobSearch", "https://crowdworks.jp/jobsearch", "logged_in"},
        NavigationCase{"Timesheets", "https://crowdworks.jp/timesheets", "logged_in"},
        NavigationCase{"TimesheetMonth", "https://crowdworks.jp/timesheets/2024/5", "logged_in"},
        NavigationCase{"TimesheetsWithQueryAndFragment",
                       "https://crowdworks.jp/timesheets?month=202405#top", "logged_in"},
        NavigationCase{"Login", "https://crowdworks.jp/login", "logged_out"},
        NavigationCase{"LoginWithSlash", "https://crowdworks.jp/login/", "logged_out"},
        NavigationCase{"LoginHelp", "https://crowdworks.jp/loginhelp", "logged_out"},
        NavigationCase{"LoginWithNext", "https://crowdworks.jp/login/?next=/jobs", "logged_out"},
        NavigationCase{"LoginHelpWithQuery", "https://crowdworks.jp/loginhelp?x=1", "logged_out"},
        NavigationCase{"SiteRoot", "https://crowdworks.jp/", std::nullopt},
        NavigationCase{"NoPath", "https://crowdworks.jp", std::nullopt},
        NavigationCase{"ShortOfLogin", "https://crowdworks.jp/log", std::nullopt},
        NavigationCase{"Logout", "https://crowdworks.jp/logout", std::nullopt},
        NavigationCase{"TimesheetSingular", "https://crowdworks.jp/timesheet", std::nullopt},
        NavigationCase{"Settings", "https://crowdworks.jp/settings", std::nullopt},
        NavigationCase{"SettingsWithNextToJobs", "https://crowdworks.jp/settings?next=/jobs",
                       std::nullopt}),
    [](const auto& test) { return std::string(test.param.name); });

// The scheme and the port do not matter, but the host must equal the site's host exactly. A
// subdomain, a lookalike suffix, the host text placed after userinfo in the path, and inputs with
// no host all tell nothing.
INSTANTIATE_TEST_SUITE_P(
    OtherHostsSchemesAndPorts, LoginStateNavigation,
    ::testing::Values(
        NavigationCase{"HttpScheme", "http://crowdworks.jp/timesheets", "logged_in"},
        NavigationCase{"OtherPort", "https://crowdworks.jp:8443/login/", "logged_out"},
        NavigationCase{"WebSocketScheme", "wss://crowdworks.jp/jobs", "logged_in"},
        NavigationCase{"OtherHost", "https://accounts.example.com/login", std::nullopt},
        NavigationCase{"Subdomain", "https://www.crowdworks.jp/jobs", std::nullopt},
        NavigationCase{"LookalikeHostSuffix", "https://crowdworks.jp.example.com/jobs",
                       std::nullopt},
        NavigationCase{"HostInPath", "https://user@example.com/crowdworks.jp/jobs", std::nullopt},
        NavigationCase{"AboutBlank", "about:blank", std::nullopt},
        NavigationCase{"PathOnly", "/jobs", std::nullopt},
        NavigationCase{"NotAUrl", "not a url", std::nullopt}),
    [](const auto& test) { return std::string(test.param.name); });

// Pages keep a "%" that begins no escape as it is; the host is read as strictly as ever.
INSTANTIATE_TEST_SUITE_P(
    StrayPercents, LoginStateNavigation,
    ::testing::Values(
        NavigationCase{"InLoginQuery", "https://crowdworks.jp/login/?rate=100%", "logged_out"},
        NavigationCase{"InTimesheetsFragment", "https://crowdworks.jp/timesheets#50%", "logged_in"},
        NavigationCase{"InTimesheetsPath", "https://crowdworks.jp/timesheets/%zz", "logged_in"},
        NavigationCase{"CutEscapeInJobsQuery", "https://crowdworks.jp/jobs?q=%E3%81", "logged_in"},
        NavigationCase{"AsFirstPathSegment", "https://crowdworks.jp/%/timesheets", std::nullopt},
        NavigationCase{"AfterHost", "https://crowdworks.jp%/login/", std::nullopt},
        NavigationCase{"LookalikeHost", "https://crowdworks.jp.evil.example/login/?rate=100%",
                       std::nullopt},
        NavigationCase{"TabAfterHost", "https://crowdworks.jp\t/login/", std::nullopt},
        NavigationCase{"SemicolonAfterHost", "https://crowdworks.jp;evil.example/login/",
                       std::nullopt},
        NavigationCase{"LeadingSpace", " https://crowdworks.jp/login/", std::nullopt}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(LoginStateNavigation, TheSiteOfTheStateDecidesTheHost) {
  const auto app = FakeApp::make({"http://127.0.0.1:8123", "127.0.0.1"});
  EXPECT_TRUE(track_login_state(*app, "http://localhost:8123/timesheets"));
  EXPECT_TRUE(track_login_state(*app, "https://crowdworks.jp/timesheets"));
  EXPECT_EQ(app->session().get(), LoginState::Unknown);
  EXPECT_TRUE(track_login_state(*app, "http://127.0.0.1:8123/login/"));
  EXPECT_EQ(app->session().get(), LoginState::LoggedOut);
}

// Two identical telling navigations give two "logged_in" events. The other host and the site root
// add none, so five navigations give three payloads.
TEST(LoginStateNavigation, EveryTellingNavigationIsAnnouncedAlsoWhenNothingChanged) {
  const auto app = FakeApp::make();
  EXPECT_TRUE(track_login_state(*app, "https://crowdworks.jp/timesheets"));
  EXPECT_TRUE(track_login_state(*app, "https://crowdworks.jp/timesheets"));
  EXPECT_TRUE(track_login_state(*app, "https://accounts.example.com/"));
  EXPECT_TRUE(track_login_state(*app, "https://crowdworks.jp/login/"));
  EXPECT_TRUE(track_login_state(*app, "https://crowdworks.jp/"));

  std::vector<platform::Json> payloads;
  for (const auto& event : app->events()) payloads.push_back(event.payload);
  EXPECT_EQ(payloads, (std::vector<platform::Json>{"logged_in", "logged_in", "logged_out"}));
  // A later navigation that tells nothing keeps the last state.
  EXPECT_EQ(app->session().get(), LoginState::LoggedOut);
}

// get_login_state reads the session's state and answers its text as Json, "unknown" before any
// telling navigation.
TEST(GetLoginState, AnswersTheStoredStateStartingFromUnknown) {
  const auto app = FakeApp::make();
  EXPECT_EQ(get_login_state(app->session()), platform::Json("unknown"));
  EXPECT_TRUE(track_login_state(*app, "https://crowdworks.jp/jobs"));
  EXPECT_EQ(get_login_state(app->session()), platform::Json("logged_in"));
}

}  // namespace
}  // namespace dorvale
