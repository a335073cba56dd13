/*
 * Tests the capture handshake. capture_timesheet_html evaluates the capture script in the service
 * window, then waits on a one-shot sender kept in TimesheetCaptureState, which
 * report_timesheet_html fills when the page answers. Captures run on their own threads through
 * start_capture while the test plays the page, synchronising on FakeWindow's evaluation count.
 * finish bounds each wait by GENEROUS. Cases cover a newer capture displacing a pending one,
 * deadlines, refused evaluation, a missing window, load failures before and during the wait, and
 * answers with nobody waiting. The last test checks the JSON text of a serialized capture.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>

#include "lib/command_bodies.hpp"
#include "timesheet/page_scripts.hpp"
#include "unit/service/fake_app.hpp"

namespace dorvale {
namespace {

using testing::FakeApp;
using testing::GENEROUS;
using namespace std::chrono_literals;

// Long enough that no test below ends by its deadline unless it means to.
constexpr auto NEVER = std::chrono::milliseconds(std::chrono::hours(1));

// Runs the capture on its own thread, because the call blocks until answered or timed out. The
// lambda copies the shared_ptr, so the app outlives the thread.
std::future<Result<Json>> start_capture(const std::shared_ptr<FakeApp>& app,
                                        std::chrono::milliseconds timeout = NEVER) {
  return std::async(std::launch::async, [app, timeout] {
    return capture_timesheet_html(*app, app->capture(), timeout);
  });
}

// Answers an error instead of blocking when the command has not ended within GENEROUS, so a hung
// capture fails the test rather than hanging it.
Result<Json> finish(std::future<Result<Json>>& pending) {
  if (pending.wait_for(GENEROUS) != std::future_status::ready) {
    return platform::Error{"the command did not end"};
  }
  return pending.get();
}

// Flattens an answer to one string, either the error text or "answered " plus the JSON. A single
// EXPECT_EQ then checks an error and shows an unexpected success in its message.
std::string error_of(const Result<Json>& answer) {
  return answer.ok() ? "answered " + answer->dump() : answer.error().text;
}

// Builds a capture from page HTML and the selected values, which default to none.
TimesheetCapture page(std::string html, std::vector<std::string> values = {}) {
  return {std::move(html), std::move(values)};
}

// Waiting for the first evaluation ensures the sender is in the slot before the report. The
// capture then answers html and selectedValues as JSON, and the slot is emptied.
TEST(CaptureHandshake, AnswersWhatThePageReports) {
  const auto app = FakeApp::make();
  const auto window = app->open_service_window();
  auto capture = start_capture(app);
  ASSERT_TRUE(window->wait_for_evals(1));
  EXPECT_EQ(window->scripts().at(0), CAPTURE_SCRIPT);

  EXPECT_EQ(report_timesheet_html(app->capture(), page("<html>勤怠</html>", {"c-2", "202404"})),
            Json(nullptr));

  const auto answer = finish(capture);
  ASSERT_TRUE(answer.ok()) << answer.error().text;
  EXPECT_EQ(answer->dump(), R"({"html":"<html>勤怠</html>","selectedValues":["c-2","202404"]})");
  EXPECT_FALSE(app->capture().is_pending());
}

// The second capture replaces the first one's sender, so the first ends with the channel-closed
// text. The first report reaches the second capture, and a further report finds the slot empty.
TEST(CaptureHandshake, ANewerCaptureDisplacesTheOlderAndTakesTheFirstAnswer) {
  const auto app = FakeApp::make();
  const auto window = app->open_service_window();
  auto first = start_capture(app);
  ASSERT_TRUE(window->wait_for_evals(1));
  auto second = start_capture(app);
  ASSERT_TRUE(window->wait_for_evals(2));

  EXPECT_EQ(error_of(finish(first)), "capture channel closed unexpectedly");

  EXPECT_EQ(report_timesheet_html(app->capture(), page("first page")), Json(nullptr));
  const auto answer = finish(second);
  ASSERT_TRUE(answer.ok()) << answer.error().text;
  EXPECT_EQ((*answer)["html"], "first page");

  // The second page's answer finds nobody waiting and is dropped.
  EXPECT_EQ(report_timesheet_html(app->capture(), page("second page")), Json(nullptr));
  EXPECT_FALSE(app->capture().is_pending());
}

// A 20ms deadline ends on its own, so this capture runs on the test thread without start_capture.
TEST(CaptureHandshake, TimeOutAnswersItsTextAndEmptiesTheSlot) {
  const auto app = FakeApp::make();
  app->open_service_window();
  const auto answer = capture_timesheet_html(*app, app->capture(), 20ms);
  EXPECT_EQ(error_of(answer), "timed out waiting for the CrowdWorks page to respond");
  EXPECT_FALSE(app->capture().is_pending());
  // A late answer is dropped without a word.
  EXPECT_EQ(report_timesheet_html(app->capture(), page("late")), Json(nullptr));
}

// The evaluation's failure text is the answer, and no sender is left in the slot.
TEST(CaptureHandshake, RefusedEvaluationAnswersItsTextAndEmptiesTheSlot) {
  const auto app = FakeApp::make();
  app->open_service_window()->fail("eval", "the web view is gone");
  const auto answer = capture_timesheet_html(*app, app->capture(), NEVER);
  EXPECT_EQ(error_of(answer), "the web view is gone");
  EXPECT_FALSE(app->capture().is_pending());
}

TEST(CaptureHandshake, CleanUpDropsWhateverSenderTheSlotHoldsByThen) {
  // The first capture's evaluation is held until a second capture is waiting, then refused:
  // its clean-up empties the slot, which ends the second capture too.
  const auto app = FakeApp::make();
  const auto window = app->open_service_window();
  std::promise<void> enter;
  auto entered = enter.get_future();
  std::promise<void> release;
  auto released = release.get_future().share();
  std::atomic<int> calls = 0;
  // Only the first evaluation is held. `calls` is atomic because the two captures evaluate on
  // different threads, and every later evaluation succeeds at once. `released` is a shared_future
  // copied into the hook so it can be waited on there.
  window->on_eval([&calls, &enter, released](const std::string&) -> platform::Result<void> {
    if (++calls > 1) return platform::success();
    enter.set_value();
    if (released.wait_for(GENEROUS) != std::future_status::ready) {
      return platform::Error{"never released"};
    }
    return platform::Error{"evaluation refused"};
  });

  auto first = start_capture(app);
  // The second capture starts only once the first one's evaluation is held: the window counts
  // a script before it evaluates it, so waiting for the count alone would let the second
  // capture's evaluation come first and be the one held.
  ASSERT_EQ(entered.wait_for(GENEROUS), std::future_status::ready);
  auto second = start_capture(app);
  ASSERT_TRUE(window->wait_for_evals(2));
  // Releasing lets the held first evaluation fail. Its clean-up then empties the slot that now
  // holds the second capture's sender.
  release.set_value();

  EXPECT_EQ(error_of(finish(first)), "evaluation refused");
  EXPECT_EQ(error_of(finish(second)), "capture channel closed unexpectedly");
  EXPECT_FALSE(app->capture().is_pending());
}

// A second capture with the window gone fails at once without touching the slot, so the first
// capture's sender stays and still gets the report.
TEST(CaptureHandshake, WithoutTheWindowFailsAndLeavesAPendingCaptureInPlace) {
  const auto app = FakeApp::make();
  const auto window = app->open_service_window();
  auto pending = start_capture(app);
  ASSERT_TRUE(window->wait_for_evals(1));

  app->remove_window("crowdworks-browser");
  EXPECT_EQ(error_of(capture_timesheet_html(*app, app->capture(), NEVER)),
            "CrowdWorks browser window is not open");
  EXPECT_TRUE(app->capture().is_pending());

  EXPECT_EQ(report_timesheet_html(app->capture(), page("still answered")), Json(nullptr));
  const auto answer = finish(pending);
  ASSERT_TRUE(answer.ok()) << answer.error().text;
  EXPECT_EQ((*answer)["html"], "still answered");
}

TEST(CaptureHandshake, APageThatFailedToLoadAnswersAtOnceAndLeavesAPendingCaptureInPlace) {
  const auto app = FakeApp::make();
  const auto window = app->open_service_window();
  // The slot is filled directly with a sender, so it is pending without any capture thread
  // running.
  auto [sender, receiver] = platform::runtime::make_oneshot<TimesheetCapture>();
  app->capture().set_pending(std::move(sender));

  // The load failure is set before the capture starts. It must answer at once with the failure
  // text appended to the expected prefix, with no script evaluated and the existing sender left in
  // place.
  window->set_load_failure("Could not connect: Connection refused (https://example.test/)");
  // Not waited out: the deadline is an hour away.
  EXPECT_EQ(error_of(capture_timesheet_html(*app, app->capture(), NEVER)),
            "the CrowdWorks page failed to load: Could not connect: Connection refused "
            "(https://example.test/)");
  EXPECT_TRUE(window->scripts().empty()) << "a page that failed to load was asked for its HTML";
  EXPECT_TRUE(app->capture().is_pending());
}

// A load failure set after the script has run must end the wait well before the hour-long deadline
// and empty the slot.
TEST(CaptureHandshake, ALoadThatFailsWhileTheAnswerIsAwaitedEndsTheWaitAndEmptiesTheSlot) {
  const auto app = FakeApp::make();
  const auto window = app->open_service_window();
  auto capture = start_capture(app);
  ASSERT_TRUE(window->wait_for_evals(1));

  window->set_load_failure("Error resolving host (https://example.test/)");
  EXPECT_EQ(error_of(finish(capture)),
            "the CrowdWorks page failed to load: Error resolving host (https://example.test/)");
  EXPECT_FALSE(app->capture().is_pending());
  // The page's answer, should it come after all, finds nobody waiting.
  EXPECT_EQ(report_timesheet_html(app->capture(), page("late")), Json(nullptr));
}

// A report with an empty slot answers null and leaves the slot empty.
TEST(CaptureHandshake, AnAnswerWithNothingPendingChangesNothing) {
  const auto app = FakeApp::make();
  EXPECT_EQ(report_timesheet_html(app->capture(), page("unasked", {"x"})), Json(nullptr));
  EXPECT_FALSE(app->capture().is_pending());
}

// The expected text has no spaces and puts "html" before "selectedValues". Quotes and newlines in
// the HTML appear as \" and \n, and an empty capture gives "" and [].
TEST(SerializeTimesheetCapture, IsCompactWithHtmlFirst) {
  struct Case {
    TimesheetCapture capture;
    std::string text;
  };
  for (const auto& c : {
           Case{page("<p a=\"1\">\n</p>", {"1", "202405"}),
                R"({"html":"<p a=\"1\">\n</p>","selectedValues":["1","202405"]})"},
           Case{page(""), R"({"html":"","selectedValues":[]})"},
       }) {
    EXPECT_EQ(serialize_timesheet_capture(c.capture), c.text);
  }
}

}  // namespace
}  // namespace dorvale
