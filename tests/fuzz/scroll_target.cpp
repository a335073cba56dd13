// The `ScrollTarget` reader and the month/day rule. The input is read both as the target's
// JSON and as a month/day text. A target is read exactly when the variant's rules say so
// (object with a "kind", or an array of the kind and its members); a month/day passes exactly
// when it is one or two ASCII digits, "/", one or two ASCII digits, and is otherwise refused
// with the rule's text naming it. A day that passes is written into the scroll script as it is.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/json.hpp"
#include "platform/json_reader.hpp"
#include "tests/fuzz/fuzz_support.hpp"
#include "timesheet/scroll_script.hpp"
#include "timesheet/scroll_target.hpp"

namespace {

using dorvale::fuzz::require;
using dorvale::platform::Json;

bool digits_1_or_2(std::string_view piece) {
  if (piece.empty() || piece.size() > 2) return false;
  for (const char c : piece) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool month_day_rule(std::string_view text) {
  // The only forms: D/D, DD/D, D/DD, DD/DD.
  for (std::size_t slash = 1; slash <= 2; ++slash) {
    if (text.size() > slash && text[slash] == '/' && digits_1_or_2(text.substr(0, slash)) &&
        digits_1_or_2(text.substr(slash + 1))) {
      return true;
    }
  }
  return false;
}

void check_month_day(std::string_view text) {
  const auto valid = dorvale::validate_month_day(text);
  require(valid.ok() == month_day_rule(text), "the month/day rule answered wrongly");
  if (!valid) {
    require(valid.error().text == "month_day must be M/D with one or two digits each, got " +
                                      dorvale::platform::json_reader::double_quoted_literal(text),
            "the month/day error does not name the text");
    return;
  }
  const auto script = dorvale::build_scroll_script(dorvale::ScrollDailyRow{std::string(text)});
  require(script.find("=== '" + std::string(text) + "'") != std::string::npos,
          "the scroll script does not compare with the day");
}

/// What the rules read from `value`: "top", "dailyRow <day>", or nothing.
std::optional<std::string> expected_target(const Json& value) {
  const auto kind_of = [](const Json& kind) -> std::optional<std::string> {
    if (!kind.is_string()) return std::nullopt;
    const auto name = kind.get<std::string>();
    if (name != "top" && name != "dailyRow") return std::nullopt;
    return name;
  };
  if (value.is_object()) {
    if (!value.contains("kind")) return std::nullopt;
    const auto kind = kind_of(value["kind"]);
    if (!kind) return std::nullopt;
    if (*kind == "top") return "top";
    if (!value.contains("monthDay") || !value["monthDay"].is_string()) return std::nullopt;
    return "dailyRow " + value["monthDay"].get<std::string>();
  }
  if (value.is_array() && !value.empty()) {
    const auto kind = kind_of(value[0]);
    if (!kind) return std::nullopt;
    if (*kind == "top") return value.size() == 1 ? std::optional<std::string>("top") : std::nullopt;
    if (value.size() != 2 || !value[1].is_string()) return std::nullopt;
    return "dailyRow " + value[1].get<std::string>();
  }
  return std::nullopt;
}

std::string describe(const dorvale::ScrollTarget& target) {
  if (const auto* row = std::get_if<dorvale::ScrollDailyRow>(&target)) {
    return "dailyRow " + row->month_day;
  }
  return "top";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto text = dorvale::fuzz::text_of(data, size);
  check_month_day(text);

  const Json value = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return 0;
  const auto read = dorvale::scroll_target_from_json(value);
  const auto expected = expected_target(value);
  require(read.ok() == expected.has_value(), "the target reader disagrees with the rules");
  if (!read) {
    require(!read.error().text.empty(), "a refusal without a text");
    return 0;
  }
  require(describe(*read) == *expected, "the target reader read another target");
  if (const auto* row = std::get_if<dorvale::ScrollDailyRow>(&*read))
    check_month_day(row->month_day);
  return 0;
}
