/*
 * Builds the scroll script: the target picks a body, top or daily row, which is inserted into the
 * wrapper that reports the result.
 */
#include "timesheet/scroll_script.hpp"

#include <type_traits>
#include <variant>

#include "timesheet/script_template.hpp"

namespace dorvale {
namespace {

// Joins the quoted headers with ", " into the body of a script array literal, then fills in the
// headers, the date header and the month-day.
std::string daily_row_body(const std::string& month_day) {
  std::string headers;
  for (const auto& quoted : quote_daily_table_headers()) {
    if (!headers.empty()) headers += ", ";
    headers += quoted;
  }
  return fill_script_template(
      DAILY_ROW_BODY,
      {{"HEADERS", headers}, {"DATE", DATE_COLUMN_HEADER}, {"MONTHDAY", month_day}});
}

}  // namespace

std::vector<std::string> quote_daily_table_headers() {
  std::vector<std::string> quoted;
  quoted.reserve(DAILY_TABLE_HEADERS.size());
  for (const auto header : DAILY_TABLE_HEADERS) {
    quoted.push_back("'" + std::string(header) + "'");
  }
  return quoted;
}

std::string build_scroll_script(const ScrollTarget& target) {
  const auto body = std::visit(
      [](const auto& variant) -> std::string {
        // Any target other than ScrollTop is handled as a daily row, read through its month_day.
        if constexpr (std::is_same_v<std::decay_t<decltype(variant)>, ScrollTop>) {
          return std::string(TOP_BODY);
        } else {
          return daily_row_body(variant.month_day);
        }
      },
      target);
  return fill_script_template(SCROLL_WRAPPER, {{"BODY", body}});
}

}  // namespace dorvale
