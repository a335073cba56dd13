/*
 * Tests the page commands select_timesheet_option and click_crowdworks_login and the script
 * builders they evaluate. A command checks the select index first, then looks up the service
 * window, then evaluates the script from build_select_script or build_click_script and answers
 * JSON null without waiting for the page. The escaping tests fix how escape_single_quoted and
 * build_select_script turn a value into the body of a single-quoted JavaScript string. A
 * byte-for-byte test fixes the full text of the capture, select and click scripts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "lib/command_bodies.hpp"
#include "timesheet/page_scripts.hpp"
#include "unit/service/fake_app.hpp"

namespace dorvale {
namespace {

using testing::FakeApp;

// Only 0 and 1 are valid. No window is open here, yet the answer is the index text, so the index
// check runs before the window lookup. 255 is the largest uint8_t.
TEST(SelectTimesheetOption, AnIndexOtherThanContractOrMonthFailsBeforeTheLookup) {
  for (const std::uint8_t index : {2, 3, 255}) {
    const auto app = FakeApp::make();
    const auto answer = select_timesheet_option(*app, index, "x");
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error().text, "select_index must be 0 (contract) or 1 (year-month)");
  }
}

// No window is opened, so every command fails with the same window text, even with a valid index.
TEST(PageCommands, WithoutTheWindowFailWithTheNotOpenText) {
  const auto app = FakeApp::make();
  for (const auto& answer :
       {select_timesheet_option(*app, 0, "1"), select_timesheet_option(*app, 1, "202404"),
        click_crowdworks_login(*app)}) {
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error().text, "CrowdWorks browser window is not open");
  }
}

// Both commands answer JSON null as soon as their script is evaluated. The window records the
// scripts in call order, and they must equal the builders' output exactly.
TEST(PageCommands, EvaluateTheirScriptAndAnswerNullAtOnce) {
  const auto app = FakeApp::make();
  const auto window = app->open_service_window();
  const auto selected = select_timesheet_option(*app, 1, "202404");
  const auto clicked = click_crowdworks_login(*app);
  ASSERT_TRUE(selected.ok());
  ASSERT_TRUE(clicked.ok());
  EXPECT_EQ(*selected, Json(nullptr));
  EXPECT_EQ(*clicked, Json(nullptr));
  EXPECT_EQ(window->scripts(),
            (std::vector<std::string>{build_select_script(1, "202404"), build_click_script()}));
}

// fail("eval", ...) makes the window refuse evaluations, and each command answers that refusal's
// text unchanged.
TEST(PageCommands, ARefusedEvaluationAnswersItsText) {
  const auto app = FakeApp::make();
  app->open_service_window()->fail("eval", "the web view is gone");
  for (const auto& answer : {select_timesheet_option(*app, 0, "1"), click_crowdworks_login(*app)}) {
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error().text, "the web view is gone");
  }
}

// Backslashes are doubled first, so the backslash added before a quote is not doubled again. For
// example, backslash then quote becomes two backslashes from the first pass, then a backslash and
// the quote from the second. Double quotes, newlines, "</script>" and non-ASCII text stay as
// given, and empty stays empty.
TEST(EscapeSingleQuoted, DoublesBackslashesThenEscapesSingleQuotesOnly) {
  struct Case {
    std::string value;
    std::string escaped;
  };
  for (const auto& c : {
           Case{"a'b\\c", "a\\'b\\\\c"},
           Case{"\\'", "\\\\\\'"},
           Case{"''", "\\'\\'"},
           Case{"line\nbreak \"double\" </script> 契約", "line\nbreak \"double\" </script> 契約"},
           Case{"", ""},
       }) {
    EXPECT_EQ(escape_single_quoted(c.value), c.escaped) << c.value;
  }
}

TEST(SelectScript, WritesLineTerminatorsOfTheValueAsEscapes) {
  struct Case {
    std::string value;
    std::string inserted;  // between the quotes of `el.value = '...'`
  };
  for (const auto& c : {
           Case{"line\nbreak", "line\\nbreak"},
           Case{"a\r\nb", "a\\r\\nb"},
           Case{"a\xE2\x80\xA8"
                "b\xE2\x80\xA9"
                "c",
                "a\\u2028b\\u2029c"},
           // After the two passes: the backslash is doubled, the quote escaped, the break last.
           Case{"\\\n'", "\\\\\\n\\'"},
           Case{"\n\n", "\\n\\n"},
           Case{"契約\r", "契約\\r"},
           // Neighbours of the separators, and text without a terminator, stay as they are.
           Case{"\xE2\x80\xA7\xE2\x80\xAA", "\xE2\x80\xA7\xE2\x80\xAA"},
           Case{"a'b\\c \"d\" </script>", "a\\'b\\\\c \"d\" </script>"},
       }) {
    // Finding the value between a newline-indented "el.value = '" and "';" plus a newline shows it
    // was inserted whole on its own template line.
    const std::string script = build_select_script(0, c.value);
    EXPECT_NE(script.find("\n  el.value = '" + c.inserted + "';\n"), std::string::npos)
        << c.value << "\n"
        << script;
    // The value no longer breaks the script's lines: the template's seven lines stay seven.
    EXPECT_EQ(std::count(script.begin(), script.end(), '\n'), 6) << c.value;
  }
}

// The capture script returns early when the bridge is absent, and otherwise invokes
// report_timesheet_html with the page's outerHTML and each select's value, ignoring a rejected
// invoke. The select script picks selects[index], returns quietly when there is none and fires a
// bubbling change event. The click script clicks the first "#!" link whose text contains the
// label.
TEST(PageScripts, AreBuiltByteForByte) {
  struct Case {
    std::string name;
    std::string script;
    std::string expected;
  };
  const Case cases[] = {
      {"capture", std::string(CAPTURE_SCRIPT),
       "(function(){\n"
       "  if (!window.__NATIVE_BRIDGE__) { return; }\n"
       "  var selects = document.querySelectorAll('select');\n"
       "  var values = [];\n"
       "  for (var i = 0; i < selects.length; i++) { values.push(selects[i].value); }\n"
       "  window.__NATIVE_BRIDGE__.core.invoke('report_timesheet_html', { html: "
       "document.documentElement.outerHTML, selectedValues: values }).catch(function(){});\n"
       "})();"},
      {"select", build_select_script(1, "a'b\\c"),
       "(function(){\n"
       "  var selects = document.querySelectorAll('select');\n"
       "  var el = selects[1];\n"
       "  if (!el) return;\n"
       "  el.value = 'a\\'b\\\\c';\n"
       "  el.dispatchEvent(new Event('change', { bubbles: true }));\n"
       "})();"},
      // A value that looks like a marker stays a value.
      {"select with marker-like value", build_select_script(0, "INDEX VALUE"),
       "(function(){\n"
       "  var selects = document.querySelectorAll('select');\n"
       "  var el = selects[0];\n"
       "  if (!el) return;\n"
       "  el.value = 'INDEX VALUE';\n"
       "  el.dispatchEvent(new Event('change', { bubbles: true }));\n"
       "})();"},
      {"click", build_click_script(),
       "(function(){\n"
       "  var links = document.querySelectorAll('a[href=\"#!\"]');\n"
       "  for (var i = 0; i < links.length; i++) {\n"
       "    if ((links[i].textContent || '').indexOf('アカウントでログイン') !== -1) {\n"
       "      links[i].click();\n"
       "      return;\n"
       "    }\n"
       "  }\n"
       "})();"},
  };
  // c.name in the failure message tells which script differs.
  for (const auto& c : cases) EXPECT_EQ(c.script, c.expected) << c.name;
}

}  // namespace
}  // namespace dorvale
