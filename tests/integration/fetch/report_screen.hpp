#pragma once

// Scripts that work the report screen in the main window's page as a user does: fields are set
// the way typing sets them, buttons are pressed by their labels, and what the screen shows is
// read back as plain values.

#include <string>
#include <string_view>

namespace dorvale::test_support {

/// The report screen once its settings copy has arrived, or null before:
/// {"draft": the details draft field, "keyword": the keyword select's value,
///  "keywordOptions": its option values, "date": the target date field}.
extern const std::string_view REPORT_SCREEN_SCRIPT;

/// The fetch card: {"busy": the fetch button is marked busy, "disabled": it is disabled,
/// "panel": null, or the result panel's {"tone", "title", "tiles": {label: value},
/// "details": [lines], "shots": [image labels]}}.
extern const std::string_view FETCH_CARD_SCRIPT;

/// The output card: {"body": the report body field, "statuses": [status line texts]}.
extern const std::string_view OUTPUT_CARD_SCRIPT;

/// Puts `value` into the field with the id `id` through the element's own value setter, so
/// that React takes it as the user's change, and sends the "input" and "change" events.
/// Answers the field's value afterwards.
std::string set_field_script(std::string_view id, std::string_view value);

/// Presses the button labelled `label`; throws when there is none or it is disabled.
std::string press_button_script(std::string_view label);

/// The source of the result panel's image with the alternative text `label`.
std::string screenshot_source_script(std::string_view label);

/// Answers every question of `window.confirm` with yes and keeps the questions in
/// `window.confirmQuestions`.
extern const std::string_view CONFIRM_YES_SCRIPT;

}  // namespace dorvale::test_support
