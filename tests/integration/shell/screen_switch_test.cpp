// Switching screens right after an edit: the screen that is entered shows what the screen that
// was left saved on its way out, although both screens talk to the settings file at once.
#include <gtest/gtest.h>

#include <string>

#include "integration/shell/shell_fixture.hpp"
#include "integration/support/wait.hpp"

namespace dorvale::test_support {
namespace {

using platform::Json;

/// A keyword outside ASCII, as the user's contracts are named.
constexpr const char* KEYWORD = "ABC案件";

/// The keyword screen's status line once the screen has loaded its settings; null before.
constexpr const char* KEYWORD_SCREEN_READY_SCRIPT = R"js(
  if (document.getElementById("new-project-keyword") === null) return null;
  return document.querySelector(".card__footer .status")?.textContent ?? null;
)js";

/// Adds the keyword the way the user does (typing, then "追加"), lets the page show the new
/// row, then goes to the report screen at once, well inside the autosave's pause. Answers the
/// new row's text as it was shown before the switch.
std::string add_keyword_and_switch_script(const std::string& keyword) {
  return "const input = document.getElementById(\"new-project-keyword\");\n"
         "const setValue = Object.getOwnPropertyDescriptor(\n"
         "  Object.getPrototypeOf(input), \"value\").set;\n"
         "setValue.call(input, " +
         Json(keyword).dump() +
         ");\n"
         "input.dispatchEvent(new Event(\"input\", { bubbles: true }));\n"
         "const add = [...document.querySelectorAll(\"button\")]\n"
         "  .find((button) => button.textContent === \"追加\");\n"
         "if (!add) throw new Error(\"no add button\");\n"
         "add.click();\n"
         "await new Promise((resolve) => setTimeout(resolve, 20));\n"
         "const row = document.getElementById(\"project-keyword-0\")?.value ?? null;\n"
         "const link = [...document.querySelectorAll(\"a.app-shell__nav-link\")]\n"
         "  .find((candidate) => candidate.textContent === \"日報作成\");\n"
         "if (!link) throw new Error(\"no link to the report screen\");\n"
         "link.click();\n"
         "return row;\n";
}

/// The report screen's keyword choice once its cards show (its settings are loaded): the
/// select's value and option texts, or the note that no keyword is registered; null before.
constexpr const char* REPORT_KEYWORDS_SCRIPT = R"js(
  if (document.querySelector("h1")?.textContent !== "日報作成") return null;
  if (document.getElementById("details-draft") === null) return null;
  const select = document.getElementById("project-keyword");
  if (select === null) return { note: document.querySelector(".field__hint")?.textContent ?? "" };
  return { value: select.value, options: [...select.options].map((option) => option.text) };
)js";

TEST(ScreenSwitchTest, TheReportScreenListsAKeywordAddedJustBeforeTheSwitch) {
  auto started = start_rendered_host();
  ASSERT_TRUE(started) << started.error().text;
  auto& [host, client] = started.value();

  const auto opened = client.eval("main", World::Page, click_nav_link_script("案件設定"));
  ASSERT_TRUE(opened) << opened.error().text;
  ASSERT_EQ(opened.value(), true);
  const auto ready = eval_until(client, "main", World::Page, KEYWORD_SCREEN_READY_SCRIPT,
                                [](const ScriptValue& value) { return !value.is_null(); });
  ASSERT_TRUE(ready) << ready.error().text;

  const auto added = client.eval("main", World::Page, add_keyword_and_switch_script(KEYWORD));
  ASSERT_TRUE(added) << added.error().text;
  ASSERT_EQ(added.value(), KEYWORD) << "the keyword screen did not show the added keyword";

  // The report screen loads once; what it shows first is what it keeps showing.
  const auto report = eval_until(client, "main", World::Page, REPORT_KEYWORDS_SCRIPT,
                                 [](const ScriptValue& value) { return !value.is_null(); });
  ASSERT_TRUE(report) << report.error().text;
  EXPECT_EQ(report.value(),
            (ScriptValue{{"value", KEYWORD}, {"options", ScriptValue::array({KEYWORD})}}));

  const auto text = read_text_file(settings_file_of(host));
  ASSERT_TRUE(text.has_value()) << "no settings file was written";
  const Json stored = Json::parse(*text, nullptr, false);
  ASSERT_TRUE(stored.is_object()) << *text;
  EXPECT_EQ(stored.value("projectKeywords", Json()), Json::array({KEYWORD})) << *text;
}

}  // namespace
}  // namespace dorvale::test_support
