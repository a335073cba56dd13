/*
 * Tests capture_crowdworks_screenshot, which needs the service window, asks its web view for
 * "Page.captureScreenshot" in png format and waits up to a timeout for the completion. It answers
 * "data:image/png;base64," followed by the data string from the reply. The completion reaches the
 * waiting command through a ScreenshotReplySlot that wraps a oneshot sender, so the first delivery
 * wins and later ones are refused. extract_screenshot_data reads the data string out of the reply
 * JSON. The helpers run the command on its own thread so a test can complete the web view call by
 * hand.
 */
#include <gtest/gtest.h>

#include <future>
#include <string>

#include "lib/command_bodies.hpp"
#include "screenshot/devtools_screenshot.hpp"
#include "screenshot/screenshot_reply_slot.hpp"
#include "unit/service/fake_app.hpp"

namespace dorvale {
namespace {

using testing::FakeApp;
using testing::GENEROUS;
using namespace std::chrono_literals;
using platform::runtime::make_oneshot;
using platform::runtime::RecvStatus;

// One hour, a deadline no test reaches; it is used where the answer must come from the web view
// and not from the timeout.
constexpr auto NEVER = std::chrono::milliseconds(std::chrono::hours(1));

// Turns an answer into a single string, with errors prefixed "error: ", so each case compares one
// value.
std::string outcome(const Result<Json>& answer) {
  return answer.ok() ? answer->get<std::string>() : "error: " + answer.error().text;
}

// The command blocks until completion or timeout, so it runs on its own thread. The lambda copies
// the shared_ptr, which keeps the app alive for that thread.
std::future<Result<Json>> start_screenshot(const std::shared_ptr<FakeApp>& app,
                                           std::chrono::milliseconds timeout = NEVER) {
  return std::async(std::launch::async,
                    [app, timeout] { return capture_crowdworks_screenshot(*app, timeout); });
}

// A command that hangs fails the test after GENEROUS instead of blocking it, and get() is reached
// only for a ready future.
Result<Json> finish(std::future<Result<Json>>& pending) {
  if (pending.wait_for(GENEROUS) != std::future_status::ready) {
    return platform::Error{"the command did not end"};
  }
  return pending.get();
}

TEST(DevToolsScreenshot, AnswersTheDataUrlOfTheReceivedDataExactly) {
  const auto app = FakeApp::make();
  const auto window = app->open_service_window();
  // Not decoded, not checked: whatever the call gave comes back behind the prefix.
  window->webview().complete_at_once_with(R"({"data":"iVBORw0KGgo+/==\u00e9 x"})");

  EXPECT_EQ(outcome(capture_crowdworks_screenshot(*app, NEVER)),
            "data:image/png;base64,iVBORw0KGgo+/==é x");
}

// wait_for_calls blocks until the command has issued its call. take_calls then hands that call to
// the test, which completes it through done(error, result).
TEST(DevToolsScreenshot, AsksTheWebViewForAPngOfThePage) {
  const auto app = FakeApp::make();
  const auto window = app->open_service_window();
  auto shot = start_screenshot(app);
  ASSERT_TRUE(window->webview().wait_for_calls(1));
  auto calls = window->webview().take_calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].method, "Page.captureScreenshot");
  EXPECT_EQ(calls[0].params, R"({"format":"png"})");
  // A nullopt first argument means the call succeeded.
  calls[0].done(std::nullopt, R"({"data":"QUJD"})");
  EXPECT_EQ(outcome(finish(shot)), "data:image/png;base64,QUJD");
}

// With no window, the command fails before it makes any web view call.
TEST(DevToolsScreenshot, WithoutTheWindowMakesNoCall) {
  const auto app = FakeApp::make();
  EXPECT_EQ(outcome(capture_crowdworks_screenshot(*app, NEVER)),
            "error: CrowdWorks browser window is not open");
}

// Each failure must end well before the NEVER deadline; otherwise finish reports that the command
// did not end. An empty expected answer marks the case whose detail comes from the JSON reader, so
// only its prefix is checked.
TEST(DevToolsScreenshot, FailuresAnswerTheirTextsWithoutWaitingForTheDeadline) {
  struct Case {
    std::string name;
    std::function<void(testing::FakeWindow&)> arrange;
    std::string answer;
  };
  const Case cases[] = {
      {"the framework refuses the request",
       [](testing::FakeWindow& window) { window.fail("with_webview", "window is gone"); },
       "error: window is gone"},
      {"the call cannot be started",
       [](testing::FakeWindow& window) { window.webview().refuse_with("snapshot unavailable"); },
       "error: snapshot unavailable"},
      {"the result is not JSON",
       [](testing::FakeWindow& window) { window.webview().complete_at_once_with("<png>"); }, ""},
      {"the result carries no data",
       [](testing::FakeWindow& window) { window.webview().complete_at_once_with(R"({})"); },
       "error: the screenshot response carried no image data"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto app = FakeApp::make();
    c.arrange(*app->open_service_window());
    auto shot = start_screenshot(app);
    const auto answer = outcome(finish(shot));
    if (c.answer.empty()) {
      EXPECT_TRUE(answer.starts_with("error: could not read the screenshot response: ")) << answer;
    } else {
      EXPECT_EQ(answer, c.answer);
    }
  }
}

// An error given to done wins over a result that carries data.
TEST(DevToolsScreenshot, ACompletionWithAnErrorAnswersItsText) {
  const auto app = FakeApp::make();
  const auto window = app->open_service_window();
  auto shot = start_screenshot(app);
  ASSERT_TRUE(window->webview().wait_for_calls(1));
  auto calls = window->webview().take_calls();
  calls.at(0).done(std::string("There was an error creating the snapshot"), R"({"data":"QUJD"})");
  EXPECT_EQ(outcome(finish(shot)), "error: There was an error creating the snapshot");
}

// The call was made before the 20ms wait ran out, so take_calls still finds it after the timeout
// answer.
TEST(DevToolsScreenshot, TimesOutWhenNothingComesAndDropsALateCompletion) {
  const auto app = FakeApp::make();
  const auto window = app->open_service_window();
  EXPECT_EQ(outcome(capture_crowdworks_screenshot(*app, 20ms)),
            "error: timed out waiting for the CrowdWorks window to be captured");
  auto calls = window->webview().take_calls();
  ASSERT_EQ(calls.size(), 1u);
  calls[0].done(std::nullopt, R"({"data":"QUJD"})");  // nobody is waiting: dropped
}

// drop_webview_requests discards the request without running it, so no completion ever comes and
// only the deadline ends the command.
TEST(DevToolsScreenshot, ARequestDroppedUnrunEndsByTheDeadline) {
  const auto app = FakeApp::make();
  app->open_service_window()->drop_webview_requests();
  EXPECT_EQ(outcome(capture_crowdworks_screenshot(*app, 20ms)),
            "error: timed out waiting for the CrowdWorks window to be captured");
}

// The second call is completed first, yet each command gets its own data, so replies follow their
// call and not the order of completion.
TEST(DevToolsScreenshot, OverlappingRequestsEachGetTheirOwnPicture) {
  const auto app = FakeApp::make();
  const auto window = app->open_service_window();
  auto first = start_screenshot(app);
  ASSERT_TRUE(window->webview().wait_for_calls(1));
  auto second = start_screenshot(app);
  ASSERT_TRUE(window->webview().wait_for_calls(2));
  auto calls = window->webview().take_calls();
  ASSERT_EQ(calls.size(), 2u);

  calls[1].done(std::nullopt, R"({"data":"U0VDT05E"})");
  calls[0].done(std::nullopt, R"({"data":"RklSU1Q="})");
  EXPECT_EQ(outcome(finish(first)), "data:image/png;base64,RklSU1Q=");
  EXPECT_EQ(outcome(finish(second)), "data:image/png;base64,U0VDT05E");
}

// The first delivery returns true and fills the oneshot. The second returns false and does not
// replace the value, so the receiver sees the first error.
TEST(DeliverScreenshotResult, TheFirstDeliveryWins) {
  auto [sender, receiver] = make_oneshot<ScreenshotResult>();
  ScreenshotReplySlot slot(std::move(sender));
  EXPECT_TRUE(deliver_screenshot_result(slot, platform::Error{"call failed"}));
  EXPECT_FALSE(deliver_screenshot_result(slot, std::string(R"({"data":"QUJD"})")));

  auto received = receiver.wait_until(std::chrono::steady_clock::now() + GENEROUS);
  ASSERT_EQ(received.status, RecvStatus::Value);
  ASSERT_FALSE(received.value->ok());
  EXPECT_EQ(received.value->error().text, "call failed");
}

// Leaving the block destroys the receiver, so delivering afterwards returns false.
TEST(DeliverScreenshotResult, IsDroppedOnceTheCommandHasEnded) {
  auto [sender, receiver] = make_oneshot<ScreenshotResult>();
  ScreenshotReplySlot slot(std::move(sender));
  { auto ended = std::move(receiver); }
  EXPECT_FALSE(deliver_screenshot_result(slot, std::string(R"({"data":"QUJD"})")));
}

// Only a non-empty string under "data" in an object counts, and other members are ignored. Every
// other shape, such as an array, null, a number or a bare string, answers the same no-data text.
TEST(ExtractScreenshotData, TakesTheNonEmptyDataString) {
  const std::string no_data = "the screenshot response carried no image data";
  struct Case {
    std::string json;
    std::string outcome;
  };
  for (const auto& c : {
           Case{R"({"data":"QUJD","other":1})", "QUJD"},
           Case{R"({"data":""})", no_data},
           Case{R"({})", no_data},
           Case{R"([])", no_data},
           Case{R"(["data"])", no_data},
           Case{R"({"data":null})", no_data},
           Case{R"({"data":5})", no_data},
           Case{R"("QUJD")", no_data},
       }) {
    const auto data = extract_screenshot_data(c.json);
    EXPECT_EQ(data.ok() ? *data : data.error().text, c.outcome) << c.json;
  }
}

// Empty text, trailing text, unfinished objects, numbers too large for a double and a lone
// surrogate are parse failures. Each one answers the reader prefix followed by a non-empty detail
// that carries no raw exception tag.
TEST(ExtractScreenshotData, NamesTheReadersFaultForTextThatIsNotJson) {
  const std::string prefix = "could not read the screenshot response: ";
  for (const std::string text :
       {"", "not json", R"({"data":"QUJD")", R"({"data":"a"} x)", R"({"data":"QUJD","n":1e400})",
        R"({"data":"QUJD","n":-1e400})", R"({"data":"\ud800"})"}) {
    const auto data = extract_screenshot_data(text);
    ASSERT_FALSE(data.ok()) << text;
    EXPECT_TRUE(data.error().text.starts_with(prefix)) << data.error().text;
    EXPECT_GT(data.error().text.size(), prefix.size()) << text;
    EXPECT_EQ(data.error().text.find("[json.exception"), std::string::npos);
  }
}

}  // namespace
}  // namespace dorvale
