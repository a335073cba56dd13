#include "platform/webkit/event_listeners.hpp"

#include <gtest/gtest.h>

namespace dorvale::platform::webkit {
namespace {

TEST(EventListenersTest, ListensUntilTheLastListenerOfAnEventGoes) {
  EventListeners listeners;
  const auto first = listeners.add("window:close-requested");
  const auto second = listeners.add("window:close-requested");
  const auto other = listeners.add("crowdworks-login-state");
  EXPECT_NE(first, second);
  EXPECT_TRUE(listeners.has("window:close-requested"));

  listeners.remove("window:close-requested", first);
  EXPECT_TRUE(listeners.has("window:close-requested"));
  // An id names one listener of one event: the wrong event removes nothing.
  listeners.remove("crowdworks-login-state", second);
  EXPECT_TRUE(listeners.has("window:close-requested"));
  listeners.remove("window:close-requested", second);
  EXPECT_FALSE(listeners.has("window:close-requested"));
  EXPECT_TRUE(listeners.has("crowdworks-login-state"));
  listeners.remove("crowdworks-login-state", 999);
  EXPECT_TRUE(listeners.has("crowdworks-login-state"));
  (void)other;
}

TEST(EventListenersTest, ANewDocumentStartsWithoutListenersAndFreshIds) {
  EventListeners listeners;
  const auto before = listeners.add("window:close-requested");
  listeners.clear();
  EXPECT_FALSE(listeners.has("window:close-requested"));
  // An unlisten the old document sent late cannot remove a listener of the new one.
  const auto after = listeners.add("window:close-requested");
  EXPECT_NE(before, after);
  listeners.remove("window:close-requested", before);
  EXPECT_TRUE(listeners.has("window:close-requested"));
}

}  // namespace
}  // namespace dorvale::platform::webkit
