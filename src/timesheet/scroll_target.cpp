/*
 * Reads a ScrollTarget from JSON in either of two shapes: an object with a "kind" member (plus
 * "monthDay" for a daily row), or an array whose first element is the kind, followed by the
 * variant's members in order. Both shapes share read_kind, which accepts only the two known kind
 * strings, and daily_row, which wraps the month-day string. validate_month_day separately checks
 * the M/D text.
 */
#include "timesheet/scroll_target.hpp"

#include <cstdio>

#include "platform/json_reader.hpp"

namespace dorvale {
namespace {

namespace reader = platform::json_reader;

constexpr std::string_view KIND_TOP = "top";
constexpr std::string_view KIND_DAILY_ROW = "dailyRow";

// A non-string kind fails as a type error, and an unknown string fails with both accepted kinds
// listed.
platform::Result<std::string> read_kind(const platform::Json& kind) {
  if (!kind.is_string()) return platform::Error{reader::invalid_type(kind, "variant identifier")};
  auto name = kind.get<std::string>();
  if (name != KIND_TOP && name != KIND_DAILY_ROW) {
    return platform::Error{reader::unknown_variant(name, {KIND_TOP, KIND_DAILY_ROW})};
  }
  return name;
}

platform::Result<ScrollTarget> daily_row(const platform::Json& month_day) {
  auto text = reader::read_string(month_day);
  if (!text) return text.error();
  return ScrollTarget{ScrollDailyRow{std::move(text).value()}};
}

platform::Result<ScrollTarget> from_object(const platform::Json& value) {
  const auto kind_member = value.find("kind");
  if (kind_member == value.end()) return platform::Error{reader::missing_field("kind")};
  const auto kind = read_kind(*kind_member);
  if (!kind) return kind.error();
  // A "top" kind ignores every other member, including any monthDay.
  if (*kind == KIND_TOP) return ScrollTarget{ScrollTop{}};
  const auto month_day = value.find("monthDay");
  if (month_day == value.end()) return platform::Error{reader::missing_field("monthDay")};
  return daily_row(*month_day);
}

// The array form: the kind, then the variant's members in order.
platform::Result<ScrollTarget> from_array(const platform::Json& value) {
  // An empty array is reported the same way as an object without "kind".
  if (value.empty()) return platform::Error{reader::missing_field("kind")};
  const auto kind = read_kind(value.front());
  if (!kind) return kind.error();
  // The array holds at least the kind here, so this cannot underflow. For ["dailyRow","3/5"] it is
  // 1 and index 1 is read, while ["top","x"] also gives 1 and fails expecting "0".
  const auto further = value.size() - 1;
  if (*kind == KIND_TOP) {
    if (further != 0) return platform::Error{reader::invalid_length(further, "0")};
    return ScrollTarget{ScrollTop{}};
  }
  if (further != 1) return platform::Error{reader::invalid_length(further, "1")};
  return daily_row(value.at(1));
}

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// "5" and "05" pass, while "" and "123" fail.
bool is_day_piece(std::string_view piece) {
  if (piece.empty() || piece.size() > 2) return false;
  for (const char c : piece) {
    if (!is_ascii_digit(c)) return false;
  }
  return true;
}

}  // namespace

platform::Result<ScrollTarget> scroll_target_from_json(const platform::Json& value) {
  if (value.is_object()) return from_object(value);
  if (value.is_array()) return from_array(value);
  return platform::Error{reader::invalid_type(value, "internally tagged enum ScrollTarget")};
}

// The second find starts after the first slash, so "1/2/3" fails; "/5" fails because its month
// piece is empty.
platform::Result<void> validate_month_day(std::string_view month_day) {
  const auto slash = month_day.find('/');
  const bool valid =
      slash != std::string_view::npos && month_day.find('/', slash + 1) == std::string_view::npos &&
      is_day_piece(month_day.substr(0, slash)) && is_day_piece(month_day.substr(slash + 1));
  if (valid) return platform::success();
  return platform::Error{"month_day must be M/D with one or two digits each, got " +
                         reader::double_quoted_literal(month_day)};
}

}  // namespace dorvale
