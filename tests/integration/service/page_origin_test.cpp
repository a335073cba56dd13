// Which pages of the service window may answer, and what they may hold: the site's own origin,
// its port included; URLs with a "%" that begins no escape; text with half a surrogate pair;
// option values with line breaks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "integration/service/service_fixture.hpp"
#include "integration/support/wait.hpp"

namespace dorvale::test_support {
namespace {

using platform::Json;

const Json REPORT_ARGS = {{"html", "<html></html>"}, {"selectedValues", Json::array()}};
const ScriptValue ANSWERED = {{"resolved", nullptr}};
const std::string HEADING = "2024年4月の勤怠";

/// Sends the service window to `url` from its own page, as a link would.
std::string go_to(const std::string& url) {
  return "setTimeout(() => { location.href = " + Json(url).dump() + "; }, 0);\nreturn true;";
}

class ServicePageSafetyTest : public ServiceTest {
 protected:
  ::testing::AssertionResult login_state_becomes(const std::string& state) {
    const ScriptValue expected = {{"resolved", state}};
    ScriptValue last;
    if (wait_until([&] { return (last = call("get_login_state")) == expected; })) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the login state stays " << last.dump();
  }
};

TEST_F(ServicePageSafetyTest, APageWhoseTextHoldsHalfASurrogatePairIsCaptured) {
  ASSERT_NO_FATAL_FAILURE(log_in(false));
  // The page's own script leaves a high surrogate without its partner in the heading.
  ASSERT_EQ(in_service_window(World::Page,
                              "const heading = document.getElementById('heading');\n"
                              "heading.append('\\ud83d');\n"
                              "return heading.textContent.endsWith('\\ud83d');"),
            true);

  const auto page = capture_until([](const ScriptValue&) { return true; });
  ASSERT_TRUE(page) << page.error().text;
  EXPECT_EQ(page->at("heading"), HEADING + "\xEF\xBF\xBD");
  EXPECT_EQ(page->at("selectedValues"), ScriptValue({"101", "202404"}));
  EXPECT_EQ(page->at("dailyRows"), 30);
}

TEST_F(ServicePageSafetyTest, APageWhoseUrlHoldsAStrayPercentAnswersAndTellsTheState) {
  ASSERT_NO_FATAL_FAILURE(log_in(false));

  const std::string timesheets = site_->url("/timesheets?rate=100%");
  ASSERT_EQ(in_service_window(World::Bridge, go_to(timesheets)), true);
  ASSERT_TRUE(service_window_shows("return location.search + ' ' + document.readyState;",
                                   "?rate=100% complete"));
  ASSERT_TRUE(service_window_reaches(timesheets));
  EXPECT_EQ(in_service_window(World::Bridge, invoke_script("report_timesheet_html", REPORT_ARGS)),
            ANSWERED);
  const auto page = capture_until([](const ScriptValue&) { return true; });
  ASSERT_TRUE(page) << page.error().text;
  EXPECT_EQ(page->at("heading"), HEADING);

  // A login page whose URL holds one tells the state like any other.
  ASSERT_EQ(in_service_window(World::Bridge, go_to(site_->url("/login/?rate=100%#50%"))), true);
  ASSERT_TRUE(service_window_shows("return location.pathname + location.hash;", "/login/#50%"));
  EXPECT_TRUE(login_state_becomes("logged_out"));
}

TEST_F(ServicePageSafetyTest, AnOptionValueWithLineBreaksIsSelected) {
  ASSERT_NO_FATAL_FAILURE(log_in(false));
  const std::string value =
      "line\nbreak\r\xE2\x80\xA8"
      "separators\xE2\x80\xA9"
      "end";
  const std::string prepare =
      "const select = document.getElementById('contract');\n"
      "const option = document.createElement('option');\n"
      "option.value = " +
      Json(value).dump() +
      ";\n"
      "select.appendChild(option);\n"
      "select.addEventListener('change', (e) => { document.body.dataset.changed = e.target.value; "
      "});\n"
      "return true;";
  ASSERT_EQ(in_service_window(World::Page, prepare), true);

  ASSERT_EQ(call("select_timesheet_option", {{"selectIndex", 0}, {"optionValue", value}}),
            ANSWERED);
  EXPECT_TRUE(service_window_shows(
      "return [document.getElementById('contract').value, document.body.dataset.changed];",
      ScriptValue({value, value})));
}

/// The imitation site on the well-known port of its scheme, so that its base URL names no port
/// (as the real service's does), and the same pages on another port of the same host.
class DefaultPortSiteTest : public ServiceTest {
 protected:
  void SetUp() override {
    constexpr std::uint16_t HTTP_PORT = 80;
    constexpr int ADDRESSES_TO_TRY = 8;
    std::string address;
    std::string refusal;
    // An address of the loopback network of its own, so that parallel runs do not meet.
    for (int attempt = 0; attempt < ADDRESSES_TO_TRY && !site_; ++attempt) {
      address = "127.80." + std::to_string((getpid() + attempt) % 250 + 1) + ".1";
      auto site = FixtureServer::start_fixtures("service-site", {address, HTTP_PORT});
      if (site) {
        site_.emplace(std::move(site).value());
      } else {
        refusal = site.error().text;
      }
    }
    if (!site_) GTEST_SKIP() << "cannot serve port 80 here: " << refusal;
    auto other = FixtureServer::start_fixtures("service-site", {address, 0});
    ASSERT_TRUE(other) << other.error().text;
    other_port_.emplace(std::move(other).value());
    ASSERT_NO_FATAL_FAILURE(start_host());
  }

  std::optional<FixtureServer> other_port_;
};

TEST_F(DefaultPortSiteTest, APageOfTheSiteOnAnotherPortCannotAnswer) {
  ASSERT_EQ(site_->base_url().find(':', 5), std::string::npos) << site_->base_url();
  ASSERT_EQ(call("open_crowdworks_timesheets", {{"visible", false}}), ANSWERED);
  // Without the session the site sends the window to its login page, which may answer.
  ASSERT_TRUE(service_page_loaded("/login/"));
  const auto login_page =
      capture_until([](const ScriptValue& page) { return page.at("loginLink") == true; });
  ASSERT_TRUE(login_page) << login_page.error().text;

  const std::string elsewhere = other_port_->url("/login/");
  ASSERT_EQ(in_service_window(World::Bridge, go_to(elsewhere)), true);
  ASSERT_TRUE(service_window_shows("return location.port + ' ' + document.readyState;",
                                   std::to_string(other_port_->port()) + " complete"));
  ASSERT_TRUE(service_window_reaches(elsewhere));
  for (const auto& [command, args] :
       {std::pair{std::string("report_timesheet_html"), REPORT_ARGS},
        std::pair{std::string("report_scroll_complete"), Json{{"found", true}}}}) {
    EXPECT_EQ(in_service_window(World::Bridge, invoke_script(command, args)),
              ScriptValue({{"rejected", "Command " + command + " not allowed by ACL"}}));
  }
  EXPECT_EQ(call("capture_timesheet_html"),
            ScriptValue({{"rejected", "timed out waiting for the CrowdWorks page to respond"}}));
}

}  // namespace
}  // namespace dorvale::test_support
