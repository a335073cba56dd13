/*
 * Tests scroll_crowdworks_page and its handshake. The command checks the month_day of a
 * ScrollDailyRow, looks up the service window, evaluates build_scroll_script and waits in the
 * app's scroll slot until report_scroll_complete delivers the page's found flag, which becomes the
 * JSON answer. A newer scroll ends a pending one, and a timeout or an evaluation failure clears
 * the slot. The scroll and capture slots do not affect each other. The tests also fix how
 * scroll_target_from_json reads its object and array forms, and the exact script text.
 */
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <variant>

#include "lib/command_bodies.hpp"
#include "timesheet/scroll_script.hpp"
#include "unit/service/fake_app.hpp"

namespace dorvale {
namespace {

using testing::FakeApp;
using testing::GENEROUS;
using namespace std::chrono_literals;

// One hour, a deadline no test reaches, so answers come from the handshake.
constexpr auto NEVER = std::chrono::milliseconds(std::chrono::hours(1));

// month_day is printed as stored, so surrounding spaces stay visible in expectations.
std::string describe(const ScrollTarget& target) {
  if (const auto* row = std::get_if<ScrollDailyRow>(&target)) return "dailyRow " + row->month_day;
  return "top";
}

std::string outcome(const Result<ScrollTarget>& read) {
  return read.ok() ? describe(*read) : "error: " + read.error().text;
}

// A successful answer is dumped, so the found flag reads "true" or "false".
std::string outcome(const Result<Json>& answer) {
  return answer.ok() ? answer->dump() : "error: " + answer.error().text;
}

// The object form is tagged by "kind", and extra keys are ignored, even monthDay on a top target.
// The array form is [kind, fields...] with exactly 0 fields for top and 1 for dailyRow. Lengths in
// the messages count the fields after the kind. Kinds are case-sensitive, and monthDay is taken
// verbatim with no trimming or format check.
TEST(ScrollTargetReader, ReadsBothFormsAndNamesWhatIsWrong) {
  struct Case {
    const char* json;
    std::string read;
  };
  const Case cases[] = {
      {R"({"kind":"top"})", "top"},
      {R"({"kind":"top","monthDay":5,"extra":true})", "top"},
      {R"({"kind":"dailyRow","monthDay":"4/5"})", "dailyRow 4/5"},
      {R"({"monthDay":" 4/5 ","kind":"dailyRow","extra":null})", "dailyRow  4/5 "},
      {R"(["top"])", "top"},
      {R"(["dailyRow","4/5"])", "dailyRow 4/5"},
      {R"({})", "error: missing field `kind`"},
      {R"({"monthDay":"4/5"})", "error: missing field `kind`"},
      {R"([])", "error: missing field `kind`"},
      {R"({"kind":"bottom"})", "error: unknown variant `bottom`, expected `top` or `dailyRow`"},
      {R"(["DailyRow","4/5"])", "error: unknown variant `DailyRow`, expected `top` or `dailyRow`"},
      {R"({"kind":1})", "error: invalid type: integer `1`, expected variant identifier"},
      {R"({"kind":null})", "error: invalid type: null, expected variant identifier"},
      {R"([true])", "error: invalid type: boolean `true`, expected variant identifier"},
      {R"({"kind":"dailyRow"})", "error: missing field `monthDay`"},
      {R"({"kind":"dailyRow","monthDay":45})",
       "error: invalid type: integer `45`, expected a string"},
      {R"(["dailyRow",["4/5"]])", "error: invalid type: sequence, expected a string"},
      {R"("top")",
       "error: invalid type: string \"top\", expected internally tagged enum ScrollTarget"},
      {R"(null)", "error: invalid type: null, expected internally tagged enum ScrollTarget"},
      {R"(1.5)",
       "error: invalid type: floating point `1.5`, expected internally tagged enum ScrollTarget"},
      {R"(["top","4/5"])", "error: invalid length 1, expected 0"},
      {R"(["dailyRow"])", "error: invalid length 0, expected 1"},
      {R"(["dailyRow","4/5","4/6"])", "error: invalid length 2, expected 1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outcome(scroll_target_from_json(Json::parse(c.json))), c.read) << c.json;
  }
}

TEST(ScrollCrowdworksPage, TheMonthDayRuleRunsBeforeTheWindowLookup) {
  const std::string rule = "error: month_day must be M/D with one or two digits each, got ";
  const std::string not_open = "error: CrowdWorks browser window is not open";
  struct Case {
    std::string month_day;
    std::string answer;
  };
  const Case cases[] = {
      {"4/5", not_open},
      {"12/31", not_open},
      {"04/05", not_open},
      {"0/0", not_open},
      {"99/99", not_open},
      {"4/5/2026", rule + "\"4/5/2026\""},
      {"4", rule + "\"4\""},
      {"/5", rule + "\"/5\""},
      {"4/", rule + "\"4/\""},
      {" 4/5", rule + "\" 4/5\""},
      {"4/5 ", rule + "\"4/5 \""},
      {"123/4", rule + "\"123/4\""},
      {"４/５", rule + "\"４/５\""},
      {"4-5", rule + "\"4-5\""},
      {"", rule + "\"\""},
      {"4/\x01"
       "5",
       rule + "\"4/\\u{1}5\""},
      {"4/\x1b\x7f", rule + "\"4/\\u{1b}\\u{7f}\""},
      {"\xc2\x85/5", rule + "\"\\u{85}/5\""},
      {std::string("4\t/\r\n\0", 6), rule + "\"4\\t/\\r\\n\\0\""},
      {"\"4\\5\"", rule + "\"\\\"4\\\\5\\\"\""},
      {"é/'", rule + "\"é/'\""},
  };
  const auto app = FakeApp::make();
  for (const auto& c : cases) {
    EXPECT_EQ(outcome(scroll_crowdworks_page(*app, app->scroll(), ScrollDailyRow{c.month_day})),
              c.answer)
        << c.month_day;
  }
  EXPECT_EQ(outcome(scroll_crowdworks_page(*app, app->scroll(), ScrollTop{})), not_open);
  // No case left a pending scroll, so failing before the lookup never arms the slot.
  EXPECT_FALSE(app->scroll().is_pending());
}

// Runs the blocking command on its own thread; the target is copied into the lambda.
std::future<Result<Json>> start_scroll(const std::shared_ptr<FakeApp>& app, ScrollTarget target,
                                       std::chrono::milliseconds timeout = NEVER) {
  return std::async(std::launch::async, [app, target, timeout] {
    return scroll_crowdworks_page(*app, app->scroll(), target, timeout);
  });
}

Result<Json> finish(std::future<Result<Json>>& pending) {
  if (pending.wait_for(GENEROUS) != std::future_status::ready) {
    return platform::Error{"the command did not end"};
  }
  return pending.get();
}

// For each flag, the evaluated script must equal the builder's output, the report itself answers
// null, the command answers the flag, and the slot is empty afterwards.
TEST(ScrollHandshake, AnswersThePagesFoundFlag) {
  for (const bool found : {true, false}) {
    const auto app = FakeApp::make();
    const auto window = app->open_service_window();
    const ScrollTarget target = ScrollDailyRow{"4/5"};
    auto scroll = start_scroll(app, target);
    // Waiting for the evaluation makes the report come after the command has started; a report
    // with nothing pending is ignored.
    ASSERT_TRUE(window->wait_for_evals(1));
    EXPECT_EQ(window->scripts().at(0), build_scroll_script(target));

    EXPECT_EQ(report_scroll_complete(app->scroll(), found), Json(nullptr));
    EXPECT_EQ(outcome(finish(scroll)), found ? "true" : "false");
    EXPECT_FALSE(app->scroll().is_pending());
  }
}

// The timed-out scroll already evaluated one script, so the first threaded scroll is evaluation 2
// and the second is evaluation 3. Starting the second ends the first with the channel-closed text,
// and the single report reaches only the second.
TEST(ScrollHandshake, EndsWithItsOwnTexts) {
  const auto app = FakeApp::make();
  const auto window = app->open_service_window();

  EXPECT_EQ(outcome(scroll_crowdworks_page(*app, app->scroll(), ScrollTop{}, 20ms)),
            "error: timed out waiting for the CrowdWorks page to finish scrolling");
  EXPECT_FALSE(app->scroll().is_pending());

  auto first = start_scroll(app, ScrollTop{});
  ASSERT_TRUE(window->wait_for_evals(2));
  auto second = start_scroll(app, ScrollDailyRow{"4/6"});
  ASSERT_TRUE(window->wait_for_evals(3));
  EXPECT_EQ(outcome(finish(first)), "error: scroll channel closed unexpectedly");
  EXPECT_EQ(report_scroll_complete(app->scroll(), true), Json(nullptr));
  EXPECT_EQ(outcome(finish(second)), "true");

  // A failing evaluation answers its text at once, despite the NEVER deadline, and leaves no
  // pending scroll.
  window->fail("eval", "the web view is gone");
  EXPECT_EQ(outcome(scroll_crowdworks_page(*app, app->scroll(), ScrollTop{}, NEVER)),
            "error: the web view is gone");
  EXPECT_FALSE(app->scroll().is_pending());
}

TEST(ScrollHandshake, AnAnswerWithNothingPendingChangesNothing) {
  const auto app = FakeApp::make();
  EXPECT_EQ(report_scroll_complete(app->scroll(), true), Json(nullptr));
  EXPECT_FALSE(app->scroll().is_pending());
}

// capture_timesheet_html waits in the capture slot, and report_timesheet_html answers it with the
// html and the selected values. Each report reaches only its own slot.
TEST(ScrollHandshake, ScrollAndCaptureSlotsAreIndependent) {
  const auto app = FakeApp::make();
  const auto window = app->open_service_window();
  auto capture = std::async(std::launch::async,
                            [app] { return capture_timesheet_html(*app, app->capture(), NEVER); });
  ASSERT_TRUE(window->wait_for_evals(1));
  auto scroll = start_scroll(app, ScrollTop{});
  ASSERT_TRUE(window->wait_for_evals(2));

  // Each answer reaches only its own kind; the other stays pending.
  EXPECT_EQ(report_scroll_complete(app->scroll(), true), Json(nullptr));
  EXPECT_EQ(outcome(finish(scroll)), "true");
  EXPECT_TRUE(app->capture().is_pending());

  EXPECT_EQ(report_timesheet_html(app->capture(), {"page", {}}), Json(nullptr));
  EXPECT_EQ(outcome(finish(capture)), R"({"html":"page","selectedValues":[]})");

  // A scroll that times out clears only the scroll slot.
  auto waiting = std::async(std::launch::async,
                            [app] { return capture_timesheet_html(*app, app->capture(), NEVER); });
  ASSERT_TRUE(window->wait_for_evals(3));
  EXPECT_EQ(outcome(scroll_crowdworks_page(*app, app->scroll(), ScrollTop{}, 20ms)),
            "error: timed out waiting for the CrowdWorks page to finish scrolling");
  EXPECT_TRUE(app->capture().is_pending());
  EXPECT_EQ(report_timesheet_html(app->capture(), {"later", {}}), Json(nullptr));
  EXPECT_EQ(outcome(finish(waiting)), R"({"html":"later","selectedValues":[]})");
}

// The wrapper returns without the bridge. Its settle waits two animation frames before reporting
// found through report_scroll_complete. The top target scrolls to 0,0 and reports true. The
// daily-row script finds the first table whose header cells include all five headers and uses the
// column of the first header. It compares each row's leading digits, joined by a slash, with the
// month_day inserted as given, centres the first match and reports true, and reports false when no
// table or row matches.
TEST(ScrollScript, IsBuiltByteForByte) {
  const std::string wrapper_head =
      "(function(){\n"
      "  if (!window.__NATIVE_BRIDGE__) { return; }\n"
      "  function report(found) {\n"
      "    window.__NATIVE_BRIDGE__.core.invoke('report_scroll_complete', { found: found "
      "}).catch(function(){});\n"
      "  }\n"
      "  function settle(found) {\n"
      "    requestAnimationFrame(function(){ requestAnimationFrame(function(){ report(found); "
      "}); });\n"
      "  }\n";
  const std::string wrapper_tail = "\n})();";

  EXPECT_EQ(build_scroll_script(ScrollTop{}), wrapper_head +
                                                  "  window.scrollTo(0, 0);\n"
                                                  "  settle(true);" +
                                                  wrapper_tail);

  const std::string daily_row =
      "  var headers = ['日付', '開始時間', '終了時間', '作業時間合計', '作業内容'];\n"
      "  var tables = document.querySelectorAll('table');\n"
      "  var table = null;\n"
      "  var headerTexts = [];\n"
      "  for (var i = 0; i < tables.length; i++) {\n"
      "    var headerCells = tables[i].querySelectorAll('thead th');\n"
      "    var texts = [];\n"
      "    for (var j = 0; j < headerCells.length; j++) { texts.push((headerCells[j].textContent "
      "|| '').trim()); }\n"
      "    var matched = true;\n"
      "    for (var k = 0; k < headers.length; k++) {\n"
      "      if (texts.indexOf(headers[k]) === -1) { matched = false; break; }\n"
      "    }\n"
      "    if (matched) { table = tables[i]; headerTexts = texts; break; }\n"
      "  }\n"
      "  if (!table) { settle(false); return; }\n"
      "  var dateColumn = headerTexts.indexOf('日付');\n"
      "  var rows = table.querySelectorAll('tbody tr');\n"
      "  for (var r = 0; r < rows.length; r++) {\n"
      "    var cell = rows[r].querySelectorAll('td')[dateColumn];\n"
      "    if (!cell) { continue; }\n"
      "    var parsed = (cell.textContent || '').trim().match(/^(\\d{1,2})\\/(\\d{1,2})/);\n"
      "    if (parsed && parsed[1] + '/' + parsed[2] === '04/05') {\n"
      "      rows[r].scrollIntoView({ block: 'center', behavior: 'auto' });\n"
      "      settle(true);\n"
      "      return;\n"
      "    }\n"
      "  }\n"
      "  settle(false);";
  EXPECT_EQ(build_scroll_script(ScrollDailyRow{"04/05"}), wrapper_head + daily_row + wrapper_tail);
}

// Each header is wrapped in single quotes, in the same order as the headers array of the daily-row
// script.
TEST(QuoteDailyTableHeaders, QuotesEachHeaderInOrder) {
  EXPECT_EQ(quote_daily_table_headers(),
            (std::vector<std::string>{"'日付'", "'開始時間'", "'終了時間'", "'作業時間合計'",
                                      "'作業内容'"}));
}

}  // namespace
}  // namespace dorvale
