#include "platform/webkit/top_frame_navigation.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dorvale::platform::webkit {
namespace {

enum class Event { Started, UriChanged, Redirected, Responded, Committed, Ended };

struct Step {
  Event event;
  std::string uri;
};

/// The URLs told for a sequence of events, as the web view reports them.
std::vector<std::string> told(const std::vector<Step>& steps) {
  TopFrameNavigation navigation;
  std::vector<std::string> urls;
  for (const auto& step : steps) {
    std::optional<std::string> url;
    switch (step.event) {
      case Event::Started:
        url = navigation.started(step.uri);
        break;
      case Event::UriChanged:
        url = navigation.uri_changed(step.uri);
        break;
      case Event::Redirected:
        url = navigation.redirected(step.uri);
        break;
      case Event::Responded:
        url = navigation.responded(step.uri);
        break;
      case Event::Committed:
        url = navigation.committed(step.uri);
        break;
      case Event::Ended:
        navigation.ended();
        break;
    }
    if (url) urls.push_back(*url);
  }
  return urls;
}

/// A first page that native code loaded: the view shows its URI from the start.
std::vector<Step> first(const std::string& uri) {
  return {
      {Event::UriChanged, uri}, {Event::Started, uri}, {Event::Committed, uri}, {Event::Ended, ""}};
}

std::vector<Step> then(std::vector<Step> steps, const std::vector<Step>& more) {
  steps.insert(steps.end(), more.begin(), more.end());
  return steps;
}

TEST(TopFrameNavigationTest, TellsEachNavigationOnceAsSoonAsItsUrlIsKnown) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> urls;
  };
  const std::vector<Case> cases = {
      {"the first page", first("a"), {"a"}},
      {"a page goes elsewhere: told when the URI changes",
       then(first("a"), {{Event::Started, "a"},
                         {Event::UriChanged, "b"},
                         {Event::Committed, "b"},
                         {Event::Ended, ""}}),
       {"a", "b"}},
      {"a page goes elsewhere: told at the response when that comes first",
       then(first("a"), {{Event::Started, "a"},
                         {Event::Responded, "b"},
                         {Event::UriChanged, "b"},
                         {Event::Committed, "b"},
                         {Event::Ended, ""}}),
       {"a", "b"}},
      {"a load of the page shown: told when it commits",
       then(first("a"), {{Event::Started, "a"}, {Event::Committed, "a"}, {Event::Ended, ""}}),
       {"a", "a"}},
      {"native code loads another page: told at the start",
       then(first("a"), {{Event::UriChanged, "b"},
                         {Event::Started, "b"},
                         {Event::Committed, "b"},
                         {Event::Ended, ""}}),
       {"a", "b"}},
      {"each step of a redirect",
       then(first("a"), {{Event::Started, "a"},
                         {Event::UriChanged, "b"},
                         {Event::UriChanged, "c"},
                         {Event::Redirected, "c"},
                         {Event::Committed, "c"},
                         {Event::Ended, ""}}),
       {"a", "b", "c"}},
      {"a redirect back to the page shown",
       then(first("a"), {{Event::Started, "a"},
                         {Event::UriChanged, "b"},
                         {Event::UriChanged, "a"},
                         {Event::Redirected, "a"},
                         {Event::Committed, "a"},
                         {Event::Ended, ""}}),
       {"a", "b", "a"}},
      {"a load that fails: the URI going back is no navigation",
       then(first("a"), {{Event::Started, "a"},
                         {Event::UriChanged, "b"},
                         {Event::UriChanged, "a"},
                         {Event::Ended, ""}}),
       {"a", "b"}},
      {"changes of the URI outside a load (same-document navigations) tell nothing",
       then(first("a"), {{Event::UriChanged, "a#x"}, {Event::UriChanged, "a?pushed"}}),
       {"a"}},
      {"a load stopped before it commits tells nothing more",
       then(first("a"), {{Event::Started, "a"},
                         {Event::UriChanged, "b"},
                         {Event::Ended, ""},
                         {Event::Committed, "b"}}),
       {"a", "b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(told(c.steps), c.urls);
  }
}

}  // namespace
}  // namespace dorvale::platform::webkit
