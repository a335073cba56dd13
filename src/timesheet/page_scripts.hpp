#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dorvale {

/// The text of the service page's login link.
inline constexpr std::string_view LOGIN_LINK_TEXT = "アカウントでログイン";

/// Reports the page's whole HTML and the value of every select, in document order, through
/// "report_timesheet_html". Does nothing on a page without the bridge object.
inline constexpr std::string_view CAPTURE_SCRIPT =
    R"JS((function(){
  if (!window.__NATIVE_BRIDGE__) { return; }
  var selects = document.querySelectorAll('select');
  var values = [];
  for (var i = 0; i < selects.length; i++) { values.push(selects[i].value); }
  window.__NATIVE_BRIDGE__.core.invoke('report_timesheet_html', { html: document.documentElement.outerHTML, selectedValues: values }).catch(function(){});
})();)JS";

/// Sets the select at INDEX (document order) to VALUE and lets the page react with a bubbling
/// "change" event; a missing select is left alone.
inline constexpr std::string_view SELECT_SCRIPT_TEMPLATE =
    R"JS((function(){
  var selects = document.querySelectorAll('select');
  var el = selects[INDEX];
  if (!el) return;
  el.value = 'VALUE';
  el.dispatchEvent(new Event('change', { bubbles: true }));
})();)JS";

/// Clicks the first "#!" link whose text contains LINK.
inline constexpr std::string_view CLICK_SCRIPT_TEMPLATE =
    R"JS((function(){
  var links = document.querySelectorAll('a[href="#!"]');
  for (var i = 0; i < links.length; i++) {
    if ((links[i].textContent || '').indexOf('LINK') !== -1) {
      links[i].click();
      return;
    }
  }
})();)JS";

/// The value as the inside of a single-quoted script string: backslashes are doubled first,
/// then single quotes get a backslash. Nothing else changes.
std::string escape_single_quoted(std::string_view value);

/// The value with each line terminator written as its escape: "\n", "\r", "\u2028" and
/// "\u2029". Applied after `escape_single_quoted`, it keeps a value with a line break from
/// ending the script string early; a value without one is left as it is.
std::string escape_line_terminators(std::string_view value);

/// The select script for one select and one option value.
std::string build_select_script(std::uint8_t select_index, std::string_view option_value);

/// The click script for the login link.
std::string build_click_script();

}  // namespace dorvale
