/*
 * Builds the select and click scripts by filling their templates, escaping the option value so it
 * stays inside the template's single-quoted string.
 */
#include "timesheet/page_scripts.hpp"

#include "timesheet/script_template.hpp"

namespace dorvale {

// Backslashes are doubled before quotes are escaped, so the backslash added before a quote is not
// doubled again: a\'b becomes a\\\'b.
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

std::string escape_line_terminators(std::string_view value) {
  constexpr std::string_view LINE_SEPARATOR = "\xE2\x80\xA8";       // U+2028
  constexpr std::string_view PARAGRAPH_SEPARATOR = "\xE2\x80\xA9";  // U+2029
  std::string escaped;
  escaped.reserve(value.size());
  for (std::size_t at = 0; at < value.size(); ++at) {
    const char c = value[at];
    if (c == '\n') {
      escaped += "\\n";
    } else if (c == '\r') {
      escaped += "\\r";
    } else if (value.substr(at).starts_with(LINE_SEPARATOR)) {
      escaped += "\\u2028";
      // The separator is three bytes; skipping two here plus the loop's increment moves past it
      // whole.
      at += LINE_SEPARATOR.size() - 1;
    } else if (value.substr(at).starts_with(PARAGRAPH_SEPARATOR)) {
      escaped += "\\u2029";
      at += PARAGRAPH_SEPARATOR.size() - 1;
    } else {
      escaped += c;
    }
  }
  return escaped;
}

std::string build_select_script(std::uint8_t select_index, std::string_view option_value) {
  // The index goes in unquoted as a decimal number; the select command has already limited it to 0
  // or 1.
  const auto index = std::to_string(select_index);
  const auto value = escape_line_terminators(escape_single_quoted(option_value));
  return fill_script_template(SELECT_SCRIPT_TEMPLATE, {{"INDEX", index}, {"VALUE", value}});
}

std::string build_click_script() {
  return fill_script_template(CLICK_SCRIPT_TEMPLATE, {{"LINK", LOGIN_LINK_TEXT}});
}

}  // namespace dorvale
