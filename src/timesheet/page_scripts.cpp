#include "timesheet/page_scripts.hpp"

#include "timesheet/script_template.hpp"

namespace dorvale {

std::string escape_single_quoted(std::string_view value) {
  std::string doubled;
  for (const char c : value) {
    if (c == '\\') doubled += '\\';
    doubled += c;
  }
  std::string escaped;
  for (const char c : doubled) {
    if (c == '\'') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

std::string build_select_script(std::uint8_t select_index, std::string_view option_value) {
  const auto index = std::to_string(select_index);
  const auto value = escape_single_quoted(option_value);
  return fill_script_template(SELECT_SCRIPT_TEMPLATE, {{"INDEX", index}, {"VALUE", value}});
}

std::string build_click_script() {
  return fill_script_template(CLICK_SCRIPT_TEMPLATE, {{"LINK", LOGIN_LINK_TEXT}});
}

}  // namespace dorvale
