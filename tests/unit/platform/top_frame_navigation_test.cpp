/*
 * Feeds TopFrameNavigation sequences of commits, load failures, no-error-page notices and
 * refusals, and compares the URLs its committed() reports with those each case expects. Only
 * committed() answers; the other calls change what later commits report, so that error pages and
 * the empty page shown after a refusal are kept out of the reported navigations.
 */
#include "platform/webkit/top_frame_navigation.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace dorvale::platform::webkit {
namespace {

enum class Event { Committed, Failed, NoErrorPage, Refused };

struct Step {
  Event event;
  std::string uri;
};

/// The URLs told for a sequence of events, as the window reports them.
std::vector<std::string> told(const std::vector<Step>& steps) {
  TopFrameNavigation navigation;
  std::vector<std::string> urls;
  for (const auto& step : steps) {
    switch (step.event) {
      case Event::Committed:
        // An empty answer means the commit is not reported as a navigation.
        if (const auto url = navigation.committed(step.uri)) urls.push_back(*url);
        break;
      case Event::Failed:
        navigation.failed(step.uri);
        break;
      case Event::NoErrorPage:
        navigation.no_error_page();
        break;
      case Event::Refused:
        navigation.refused();
        break;
    }
  }
  return urls;
}

Step commit(std::string uri) { return {Event::Committed, std::move(uri)}; }
Step fail(std::string uri) { return {Event::Failed, std::move(uri)}; }
const Step NO_ERROR_PAGE{Event::NoErrorPage, ""};
const Step REFUSED{Event::Refused, ""};
// Taken from the class so cases commit the very URL it treats as the empty page.
const std::string BLANK(TopFrameNavigation::kBlankPage);

// Worked case: after commit a and fail b, the first commit of b is the error page for that failure
// and is not told; the second commit of b is a real load and is.
TEST(TopFrameNavigationTest, TellsEachCommittedPageExceptTheStandIns) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> urls;
  };
  const std::vector<Case> cases = {
      {"every commit, a load of the page shown and a step back included",
       {commit("a"), commit("b"), commit("b"), commit("a")},
       {"a", "b", "b", "a"}},
      {"a load that fails without an error page tells nothing, and a later load of its URL does",
       {commit("a"), fail("b"), NO_ERROR_PAGE, commit("b")},
       {"a", "b"}},
      {"the error page under the URL that failed is no navigation; loading that URL again is",
       {commit("a"), fail("b"), commit("b"), commit("b")},
       {"a", "b"}},
      {"a load that fails after its page committed: the error page in its place tells nothing",
       {commit("a"), fail("a"), commit("a")},
       {"a"}},
      {"an error page still stands in when the load it cancels fails without one",
       {commit("a"), fail("b"), fail("c"), NO_ERROR_PAGE, commit("b")},
       {"a"}},
      {"a navigation that overtakes the error page is told",
       {commit("a"), fail("b"), commit("c"), commit("b")},
       {"a", "c", "b"}},
      {"the empty page that replaces a refused page is no navigation",
       {commit("a"), REFUSED, commit(BLANK)},
       {"a"}},
      {"the refused page's load, cancelled for the empty page, changes nothing",
       {commit("a"), REFUSED, fail("a"), NO_ERROR_PAGE, commit(BLANK)},
       {"a"}},
      {"a page that goes to the empty page itself is told",
       {commit("a"), commit(BLANK), commit(BLANK)},
       {"a", BLANK, BLANK}},
      {"a navigation that overtakes the empty page is told, and so is a later empty page",
       {commit("a"), REFUSED, commit("b"), commit(BLANK)},
       {"a", "b", BLANK}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(told(c.steps), c.urls);
  }
}

TEST(TopFrameNavigationTest, KeepsOnlyTheLatestFailuresWhenNoPageCommitsBetweenThem) {
  // A page that makes load after load fail: the first failures are forgotten, the latest are not.
  std::vector<Step> steps = {commit("a")};
  // A thousand failures in a row with no commit between them.
  for (int i = 0; i < 1000; ++i) steps.push_back(fail("gone" + std::to_string(i)));
  auto first_forgotten = steps;
  first_forgotten.push_back(commit("gone0"));
  // The earliest failure is no longer remembered, so a commit of its URL is told as a navigation.
  EXPECT_EQ(told(first_forgotten), (std::vector<std::string>{"a", "gone0"}));
  auto latest_kept = steps;
  latest_kept.push_back(commit("gone999"));
  // The latest failure is still remembered, so the commit of its URL is taken as its error page
  // and not told.
  EXPECT_EQ(told(latest_kept), std::vector<std::string>{"a"});
}

}  // namespace
}  // namespace dorvale::platform::webkit
