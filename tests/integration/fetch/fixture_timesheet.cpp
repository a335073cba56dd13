#include "integration/fetch/fixture_timesheet.hpp"

#include <array>
#include <cstdio>

namespace dorvale::test_support {
namespace {

using namespace std::chrono;

/// A worked day lasts 7:30; a month's limit is 160 hours.
constexpr int WORKED_MINUTES = 450;
constexpr int MONTHLY_LIMIT_MINUTES = 160 * 60;
constexpr std::array<const char*, 7> WEEKDAY_NAMES = {"日", "月", "火", "水", "木", "金", "土"};

bool is_worked(year_month_day day) {
  const weekday week_day{sys_days{day}};
  return week_day != Sunday && week_day != Saturday;
}

/// Minutes as the page writes them: hours without padding, a colon, two digits of minutes.
std::string hours(int minutes) {
  char text[32];
  std::snprintf(text, sizeof text, "%d:%02d", minutes / 60, minutes % 60);
  return text;
}

}  // namespace

FixtureDay fixture_day(const FixtureContract& contract, year_month_day day) {
  const unsigned month = static_cast<unsigned>(day.month());
  const unsigned day_of_month = static_cast<unsigned>(day.day());
  const weekday week_day{sys_days{day}};
  FixtureDay row;
  row.date = std::to_string(month) + "/" + std::to_string(day_of_month) + "(" +
             WEEKDAY_NAMES.at(week_day.c_encoding()) + ")";
  if (!is_worked(day)) return row;
  // The second contract's days start and end an hour later.
  const int offset = contract.value == FIXTURE_ALPHA.value ? 0 : 1;
  row.start_time = std::to_string(9 + offset) + ":00";
  row.end_time = std::to_string(17 + offset) + ":30";
  row.work_time = hours(WORKED_MINUTES);
  row.work_content =
      "【" + std::string(contract.value) + "】" + std::to_string(day_of_month) + "日の作業";
  return row;
}

FixtureMonth fixture_month(year_month month) {
  int total = 0;
  const year_month_day month_end{month / std::chrono::last};
  for (unsigned day = 1; day <= static_cast<unsigned>(month_end.day()); ++day) {
    if (is_worked(month / std::chrono::day{day})) total += WORKED_MINUTES;
  }
  const int remaining = total < MONTHLY_LIMIT_MINUTES ? MONTHLY_LIMIT_MINUTES - total : 0;
  return {hours(total), hours(remaining)};
}

}  // namespace dorvale::test_support
