/*
 * Builds JavaScript snippets that the tests evaluate in the page. The fixed readers return plain
 * objects, or null while their elements are missing. The builders splice caller text in as JSON
 * string literals, so quotes or line breaks in ids, labels and values cannot break the script.
 * Every snippet ends in a return statement, so each one runs as a function body.
 */
#include "integration/fetch/report_screen.hpp"

#include "platform/json.hpp"

namespace dorvale::test_support {

namespace {

// JSON string syntax is also a valid JavaScript string literal, so dump() gives a quoted and
// escaped literal; for example, a"b becomes "a\"b".
std::string quoted(std::string_view text) { return platform::Json(std::string(text)).dump(); }

}  // namespace

// Answers null unless all three fields exist, and waiting for a non-null answer is how the tests
// learn that the screen is ready.
const std::string_view REPORT_SCREEN_SCRIPT = R"js(
  const draft = document.getElementById("details-draft");
  const keyword = document.getElementById("project-keyword");
  const date = document.getElementById("target-date");
  if (draft === null || keyword === null || date === null) return null;
  return {
    draft: draft.value,
    keyword: keyword.value,
    keywordOptions: Array.from(keyword.options, (option) => option.value),
    date: date.value,
  };
)js";

// The button is found by its exact text, so a label with extra whitespace does not match; the
// panel is the first .alert in the button's card, and the tone is its first alert-- class.
const std::string_view FETCH_CARD_SCRIPT = R"js(
  const button = Array.from(document.querySelectorAll("button"))
    .find((candidate) => candidate.textContent === "勤怠取得を実行");
  if (button === undefined) return null;
  const alert = button.closest(".card").querySelector(".alert");
  const text = (element) => (element === null ? null : element.textContent);
  return {
    busy: button.getAttribute("aria-busy") === "true",
    disabled: button.disabled,
    panel: alert === null ? null : {
      tone: Array.from(alert.classList).find((name) => name.startsWith("alert--")) ?? null,
      title: text(alert.querySelector(".alert__title")),
      tiles: Object.fromEntries(Array.from(alert.querySelectorAll(".stat-grid .stat"), (tile) =>
        [text(tile.querySelector(".stat__label")), text(tile.querySelector(".stat__value"))])),
      details: Array.from(alert.querySelectorAll(".alert__detail"), (line) => line.textContent),
      shots: Array.from(alert.querySelectorAll("img"), (image) => image.alt),
    },
  };
)js";

const std::string_view OUTPUT_CARD_SCRIPT = R"js(
  const body = document.getElementById("report-body");
  if (body === null) return null;
  return {
    body: body.value,
    statuses: Array.from(body.closest(".card").querySelectorAll("[role=status]"),
                         (line) => line.textContent),
  };
)js";

// The setter is taken from the element's prototype rather than assigning field.value, so code that
// tracks the element's own value property sees a new value; the events bubble so listeners on
// ancestors receive them.
std::string set_field_script(std::string_view id, std::string_view value) {
  return "const field = document.getElementById(" + quoted(id) +
         ");\n"
         "if (field === null) throw new Error(\"no field \" + " +
         quoted(id) +
         ");\n"
         "const setValue = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(field), "
         "\"value\").set;\n"
         "setValue.call(field, " +
         quoted(value) +
         ");\n"
         "field.dispatchEvent(new Event(\"input\", { bubbles: true }));\n"
         "field.dispatchEvent(new Event(\"change\", { bubbles: true }));\n"
         "return field.value;\n";
}

// A disabled button throws instead of being clicked in vain, so the test fails at the press rather
// than while waiting for a result.
std::string press_button_script(std::string_view label) {
  return "const button = Array.from(document.querySelectorAll(\"button\"))\n"
         "  .find((candidate) => candidate.textContent === " +
         quoted(label) +
         ");\n"
         "if (button === undefined) throw new Error(\"no button \" + " +
         quoted(label) +
         ");\n"
         "if (button.disabled) throw new Error(\"the button is disabled: \" + " +
         quoted(label) +
         ");\n"
         "button.click();\n"
         "return true;\n";
}

// Searches only images inside .alert elements and answers null when none has exactly that alt
// text.
std::string screenshot_source_script(std::string_view label) {
  return "const image = Array.from(document.querySelectorAll(\".alert img\"))\n"
         "  .find((candidate) => candidate.alt === " +
         quoted(label) +
         ");\n"
         "return image === undefined ? null : image.src;\n";
}

// Must run before the action that asks; each run starts the recorded questions afresh.
const std::string_view CONFIRM_YES_SCRIPT = R"js(
  window.confirmQuestions = [];
  window.confirm = (question) => {
    window.confirmQuestions.push(String(question));
    return true;
  };
  return true;
)js";

}  // namespace dorvale::test_support
