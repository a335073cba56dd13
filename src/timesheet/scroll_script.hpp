#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "timesheet/scroll_target.hpp"

namespace dorvale {

/// The header cells that mark the service page's daily table, and the one that heads its dates.
inline constexpr std::array<std::string_view, 5> DAILY_TABLE_HEADERS = {
    "日付", "開始時間", "終了時間", "作業時間合計", "作業内容"};
inline constexpr std::string_view DATE_COLUMN_HEADER = "日付";

/// Runs BODY on a page with the bridge object; the body ends by calling settle(found), which
/// reports through "report_scroll_complete" once a frame with the scrolled view has been
/// painted.
inline constexpr std::string_view SCROLL_WRAPPER =
    R"JS((function(){
  if (!window.__NATIVE_BRIDGE__) { return; }
  function report(found) {
    window.__NATIVE_BRIDGE__.core.invoke('report_scroll_complete', { found: found }).catch(function(){});
  }
  function settle(found) {
    requestAnimationFrame(function(){ requestAnimationFrame(function(){ report(found); }); });
  }
BODY
})();)JS";

/// Scrolls to the page's origin.
inline constexpr std::string_view TOP_BODY =
    R"JS(  window.scrollTo(0, 0);
  settle(true);)JS";

/// Centres the first row of the daily table (the first table whose header cells include all
/// HEADERS) whose DATE cell begins with the day MONTHDAY.
inline constexpr std::string_view DAILY_ROW_BODY =
    R"JS(  var headers = [HEADERS];
  var tables = document.querySelectorAll('table');
  var table = null;
  var headerTexts = [];
  for (var i = 0; i < tables.length; i++) {
    var headerCells = tables[i].querySelectorAll('thead th');
    var texts = [];
    for (var j = 0; j < headerCells.length; j++) { texts.push((headerCells[j].textContent || '').trim()); }
    var matched = true;
    for (var k = 0; k < headers.length; k++) {
      if (texts.indexOf(headers[k]) === -1) { matched = false; break; }
    }
    if (matched) { table = tables[i]; headerTexts = texts; break; }
  }
  if (!table) { settle(false); return; }
  var dateColumn = headerTexts.indexOf('DATE');
  var rows = table.querySelectorAll('tbody tr');
  for (var r = 0; r < rows.length; r++) {
    var cell = rows[r].querySelectorAll('td')[dateColumn];
    if (!cell) { continue; }
    var parsed = (cell.textContent || '').trim().match(/^(\d{1,2})\/(\d{1,2})/);
    if (parsed && parsed[1] + '/' + parsed[2] === 'MONTHDAY') {
      rows[r].scrollIntoView({ block: 'center', behavior: 'auto' });
      settle(true);
      return;
    }
  }
  settle(false);)JS";

/// Each daily-table header between single quotes, in order.
std::vector<std::string> quote_daily_table_headers();

/// The scroll script for a target. A daily-row target must have passed `validate_month_day`.
std::string build_scroll_script(const ScrollTarget& target);

}  // namespace dorvale
