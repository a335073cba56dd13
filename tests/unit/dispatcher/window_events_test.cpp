/*
 * Runs exit_when_main_window_destroyed over a table of labels and event kinds. It checks that only
 * a Destroyed event on a window labelled exactly "main" asks the application to exit, seen as a
 * single exit code 0 in the app's exit_requests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/dispatcher.hpp"
#include "tests/unit/dispatcher/fakes.hpp"

using dorvale::exit_when_main_window_destroyed;
using dorvale::platform::WindowEvent;
using dorvale::platform::WindowEventKind;
using dorvale::testing::FakeApp;
using dorvale::testing::FakeWindow;

namespace {

struct EventCase {
  std::string label;
  WindowEventKind kind;
  bool ends_the_application;
};

TEST(ExitWhenMainWindowDestroyed, EndsOnlyWhenMainIsDestroyed) {
  // The "Main", "main " and empty rows show that the label must match exactly, with no case
  // folding or trimming.
  const std::vector<EventCase> cases = {
      {"main", WindowEventKind::Destroyed, true},
      {"main", WindowEventKind::CloseRequested, false},
      {"main", WindowEventKind::Focused, false},
      {"main", WindowEventKind::Unfocused, false},
      {"main", WindowEventKind::Resized, false},
      {"main", WindowEventKind::Moved, false},
      {"crowdworks-browser", WindowEventKind::Destroyed, false},
      {"crowdworks-browser", WindowEventKind::CloseRequested, false},
      {"Main", WindowEventKind::Destroyed, false},
      {"main ", WindowEventKind::Destroyed, false},
      {"", WindowEventKind::Destroyed, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label + " / event " + std::to_string(static_cast<int>(c.kind)));
    // A new app for each row keeps exit requests from earlier rows out of the comparison.
    FakeApp app;
    FakeWindow window(c.label);
    exit_when_main_window_destroyed(app, window, WindowEvent{c.kind});
    EXPECT_EQ(app.exit_requests, c.ends_the_application ? std::vector<int>{0} : std::vector<int>{});
  }
}

}  // namespace
