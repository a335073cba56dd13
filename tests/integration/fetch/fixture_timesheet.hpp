#pragma once

// What the imitation service site's timesheet page shows, worked out by the same rules as the
// page's own script (tests/fixtures/service-site/timesheets/index.html), so that the tests can
// name the values a fetch must read without reading them from the page.

#include <chrono>
#include <string>
#include <string_view>

namespace dorvale::test_support {

/// The contracts of the imitation site, by option value and text, in page order.
struct FixtureContract {
  std::string_view value;
  std::string_view label;
};
inline constexpr FixtureContract FIXTURE_ALPHA = {"101",
                                                  "【アルファ商事】Webアプリ開発 (時間単価制)"};
inline constexpr FixtureContract FIXTURE_BETA = {"102",
                                                 "【ベータ工業】データ入力サポート (時間単価制)"};

/// One row of the daily table: its cells, as the page writes them.
struct FixtureDay {
  std::string date;
  std::string start_time;
  std::string end_time;
  std::string work_time;
  std::string work_content;
};

/// The month's summary: the total work time and what is left of the monthly limit.
struct FixtureMonth {
  std::string work_time;
  std::string remaining_time;
};

/// The row of `day` in the table of `contract`.
FixtureDay fixture_day(const FixtureContract& contract, std::chrono::year_month_day day);

/// The summary of `month` (the same for every contract: each works every weekday).
FixtureMonth fixture_month(std::chrono::year_month month);

}  // namespace dorvale::test_support
