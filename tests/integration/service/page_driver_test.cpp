// The timesheet page driven in a hidden service window: capture, select, scroll and screenshot.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

#include "integration/service/service_fixture.hpp"
#include "integration/support/gobject_ptr.hpp"

namespace dorvale::test_support {
namespace {

using platform::Json;

// Builds the arguments of a scroll to one day's row; for example, daily_row("4/15") gives
// {"target":{"kind":"dailyRow","monthDay":"4/15"}}. The month day is passed on unchecked, so a
// malformed value reaches the command, which these tests rely on.
Json daily_row(const std::string& month_day) {
  return {{"target", {{"kind", "dailyRow"}, {"monthDay", month_day}}}};
}

/// Where the page stands and where the row of a day is in the view.
std::string view_of_row(const std::string& date_prefix) {
  // The prefix is put into the script through Json::dump, so quotes in it become a valid JS string
  // literal. A prefix ending in "(" such as "4/15(" stops at the day number, so "4/1(" cannot
  // match the row for the 15th. The row counts as centred when its middle is no further from the
  // viewport's middle than one row height; for example, a 40px row whose middle is at 380 in a
  // 720px view is 20px off, so it is centred.
  return "const rows = Array.from(document.querySelectorAll('#daily-table tbody tr'));\n"
         "const row = rows.find((r) => r.cells[0].textContent.startsWith(" +
         Json(date_prefix).dump() +
         "));\n"
         "const box = row.getBoundingClientRect();\n"
         "const middle = (box.top + box.bottom) / 2;\n"
         "return { scrollY: Math.round(window.scrollY),\n"
         "         centred: Math.abs(middle - window.innerHeight / 2) <= box.height };";
}

// An empty subclass that gives these tests their own suite name over the ServiceTest fixture.
class ServicePageTest : public ServiceTest {};

// log_in(false) keeps the service window hidden, and the check after it confirms the window was
// never shown.
TEST_F(ServicePageTest, CapturesTheTimesheetPageOfAHiddenWindow) {
  ASSERT_NO_FATAL_FAILURE(log_in(false));
  EXPECT_EQ(service_window_entry().at("visible"), false);

  // The predicate accepts anything, so the first capture that answers at all is the one compared.
  const auto page = capture_until([](const ScriptValue&) { return true; });
  ASSERT_TRUE(page) << page.error().text;
  const ScriptValue expected = {{"keys", {"html", "selectedValues"}},
                                {"loginLink", false},
                                {"heading", "2024年4月の勤怠"},
                                {"selectedValues", {"101", "202404"}},
                                {"dailyRows", 30}};
  // The summary pins the whole capture: only the keys html and selectedValues, no login link, the
  // April heading, the first contract with its month, and 30 daily rows.
  EXPECT_EQ(page.value(), expected);
}

TEST_F(ServicePageTest, SelectingAContractAndAMonthTakesEffectOnThePage) {
  ASSERT_NO_FATAL_FAILURE(log_in(false));

  // Select index 0 is the contract select. Its option is chosen, and the command resolves before
  // the page has re-rendered.
  ASSERT_EQ(call("select_timesheet_option", {{"selectIndex", 0}, {"optionValue", "102"}}),
            ScriptValue({{"resolved", nullptr}}));
  // The page shows the contract's latest month once it has re-rendered.
  const auto contract = capture_until([](const ScriptValue& page) {
    // Both the heading and the selected values must change before the capture is accepted; a
    // capture taken at once could still see the old page.
    return page.at("heading") == "2024年6月の勤怠" &&
           page.at("selectedValues") == ScriptValue({"102", "202406"});
  });
  ASSERT_TRUE(contract) << contract.error().text;

  ASSERT_EQ(call("select_timesheet_option", {{"selectIndex", 1}, {"optionValue", "202404"}}),
            ScriptValue({{"resolved", nullptr}}));
  const auto month = capture_until([](const ScriptValue& page) {
    return page.at("heading") == "2024年4月の勤怠" &&
           page.at("selectedValues") == ScriptValue({"102", "202404"});
  });
  ASSERT_TRUE(month) << month.error().text;

  // Index 2 is neither 0 nor 1, so the command rejects it with this exact message instead of
  // touching the page.
  EXPECT_EQ(call("select_timesheet_option", {{"selectIndex", 2}, {"optionValue", "202404"}}),
            ScriptValue({{"rejected", "select_index must be 0 (contract) or 1 (year-month)"}}));
}

TEST_F(ServicePageTest, ScrollsToADaysRowAndBackToTheTop) {
  ASSERT_NO_FATAL_FAILURE(log_in(false));

  // A row from the middle of the month, which the page can scroll to the middle of the view.
  EXPECT_EQ(call("scroll_crowdworks_page", daily_row("4/15")), ScriptValue({{"resolved", true}}));
  // The view is read through the bridge world after the scroll has resolved, so a scrollY above
  // zero shows the page really moved.
  const auto middle_row = in_service_window(World::Bridge, view_of_row("4/15("));
  EXPECT_GT(middle_row.at("scrollY"), 0) << middle_row.dump();
  EXPECT_EQ(middle_row.at("centred"), true) << middle_row.dump();

  EXPECT_EQ(call("scroll_crowdworks_page", Json{{"target", {{"kind", "top"}}}}),
            ScriptValue({{"resolved", true}}));
  EXPECT_EQ(in_service_window(World::Bridge, view_of_row("4/15(")).at("scrollY"), 0);

  // Only the answer matters here, not the position that the scroll reaches.
  EXPECT_EQ(call("scroll_crowdworks_page", daily_row("4/5")), ScriptValue({{"resolved", true}}));

  // Days the table does not have: April has 30 days, and its cells carry no leading zeros.
  for (const std::string missing : {"4/31", "04/05", "5/5"}) {
    // Days that are well formed but absent from the table resolve to false rather than rejecting.
    EXPECT_EQ(call("scroll_crowdworks_page", daily_row(missing)),
              ScriptValue({{"resolved", false}}))
        << missing;
  }
  // A malformed month day is rejected by the format check before any row is looked up.
  EXPECT_EQ(call("scroll_crowdworks_page", daily_row("4-5")),
            ScriptValue(
                {{"rejected", "month_day must be M/D with one or two digits each, got \"4-5\""}}));
}

// Returns the base64 part of a PNG data URL. It returns empty for a rejection, a value that is not
// a string, or any other prefix, and the caller treats empty as failure.
std::string base64_payload(const ScriptValue& answer) {
  const std::string prefix = "data:image/png;base64,";
  if (!answer.contains("resolved") || !answer.at("resolved").is_string()) return {};
  const auto url = answer.at("resolved").get<std::string>();
  if (!url.starts_with(prefix)) return {};
  return url.substr(prefix.size());
}

struct Picture {
  int width = 0;
  int height = 0;
  std::size_t colours = 0;  // distinct colours, counted up to a few hundred
};

// Decodes the text and feeds the bytes to a loader made for PNG only. Both the write and the close
// must succeed, since close reports an image that is incomplete.
platform::Result<Picture> read_png(const std::string& base64) {
  gsize length = 0;
  const std::unique_ptr<guchar, decltype(&g_free)> bytes(g_base64_decode(base64.c_str(), &length),
                                                         &g_free);
  const auto loader = adopt(gdk_pixbuf_loader_new_with_type("png", nullptr));
  GError* raw_error = nullptr;
  const bool read = gdk_pixbuf_loader_write(loader.get(), bytes.get(), length, &raw_error) &&
                    gdk_pixbuf_loader_close(loader.get(), &raw_error);
  // The error is wrapped once both calls are done, so it is freed whichever call set it. If
  // neither call set one, the message falls back to "not a PNG".
  const platform::GErrorPtr error(raw_error);
  if (!read) return platform::Error{error ? error->message : "not a PNG"};
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());

  Picture picture{gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf), 0};
  // Pixels are found through the row stride rather than width times channels, because rows may be
  // padded. Only the first three channels are read, so any alpha channel is ignored.
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
  std::set<std::tuple<int, int, int>> colours;
  // The limit is checked only between rows, so the count can pass 300 by up to one row's worth of
  // pixels. The test needs only more than 10.
  for (int y = 0; y < picture.height && colours.size() < 300; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const guchar* pixel = pixels + y * stride + x * channels;
      colours.emplace(pixel[0], pixel[1], pixel[2]);
    }
  }
  picture.colours = colours.size();
  return picture;
}

TEST_F(ServicePageTest, ScreenshotOfAHiddenWindowIsAPictureOfThePage) {
  ASSERT_NO_FATAL_FAILURE(log_in(false));
  // The scroll comes first, so the picture shows table rows from the middle of the month.
  EXPECT_EQ(call("scroll_crowdworks_page", daily_row("4/15")), ScriptValue({{"resolved", true}}));

  const auto answer = call("capture_crowdworks_screenshot");
  const auto base64 = base64_payload(answer);
  ASSERT_FALSE(base64.empty()) << answer.dump().substr(0, 200);
  const auto picture = read_png(base64);
  ASSERT_TRUE(picture) << picture.error().text;
  EXPECT_EQ(picture->width, 1440);
  EXPECT_EQ(picture->height, 720);
  // Text, table lines and shaded rows: far more than the one colour of a blank page.
  EXPECT_GT(picture->colours, 10u);
  // Taking the picture does not show the window.
  EXPECT_EQ(service_window_entry().at("visible"), false);
}

}  // namespace
}  // namespace dorvale::test_support
