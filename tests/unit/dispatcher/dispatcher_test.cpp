/*
 * Tests dispatch_command against a FakeApp. The fixture wraps each call in an Invocation from the
 * main window, and its responder fills a shared Answer. Each test then checks whether the
 * dispatcher took the name, whether it answered at once or queued a task on the fake, and what the
 * answer holds after run_tasks. A table of sixteen commands is checked against the permission
 * manifest. A parameterised suite covers argument-decoding failures, which name the first failing
 * key in each command's decoding order.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "config/command_permissions.hpp"
#include "lib/app_settings.hpp"
#include "lib/dispatcher.hpp"
#include "tests/unit/dispatcher/fakes.hpp"
#include "timesheet/scroll_target.hpp"
#include "unit/settings/test_files.hpp"

using dorvale::dispatch_command;
using dorvale::platform::Invocation;
using dorvale::platform::Json;
using dorvale::platform::Responder;
using dorvale::testing::Answer;
using dorvale::testing::FakeApp;
using dorvale::testing::ScopedEnvironment;
using dorvale::testing::TemporaryFolder;

namespace {

class DispatcherTest : public testing::Test {
 protected:
  // Commands that read settings must not see the user's own settings folder.
  static void SetUpTestSuite() {
    // The folder is made before the variable points at it; teardown restores the variable before
    // removing the folder, reversing this order.
    config_home = std::make_unique<TemporaryFolder>();
    config_variable =
        std::make_unique<ScopedEnvironment>("XDG_CONFIG_HOME", config_home->path().string());
  }
  static void TearDownTestSuite() {
    config_variable.reset();
    config_home.reset();
  }

  /// Hands one call to the dispatcher; answers whether it took it.
  bool dispatch(const std::string& command, Json args = Json::object()) {
    // Each call gets a fresh Answer, kept in last; the responder holds its own copy of the
    // pointer, so the answer stays alive for a task that runs after dispatch returns.
    auto answer = std::make_shared<Answer>();
    last = answer;
    // Both labels are main, so the call comes as if from the main window; the bool says whether
    // the dispatcher took the name.
    return dispatch_command(Invocation{
        .command = command,
        .args = std::move(args),
        .window_label = "main",
        .webview_label = "main",
        .app = app,
        .responder = Responder([answer](bool ok, Json value) {
          answer->answered = true;
          answer->ok = ok;
          answer->value = std::move(value);
        }),
    });
  }

  // Each test gets a new FakeApp, so queued tasks and state do not carry over from one test to the
  // next.
  std::shared_ptr<FakeApp> app = std::make_shared<FakeApp>();
  std::shared_ptr<Answer> last;

 private:
  // These are static, so one temporary folder and one variable serve every test in the suite.
  static inline std::unique_ptr<TemporaryFolder> config_home;
  static inline std::unique_ptr<ScopedEnvironment> config_variable;
};

enum class Runs { Inline, Task };

struct CommandRow {
  std::string name;
  Runs runs;
};

// Sixteen commands, five inline and eleven run as tasks; the table is built once, on first use.
const std::vector<CommandRow>& command_table() {
  static const std::vector<CommandRow> rows = {
      {"load_settings", Runs::Inline},
      {"save_settings", Runs::Inline},
      {"get_login_state", Runs::Inline},
      {"save_report_file", Runs::Inline},
      {"save_screenshot_file", Runs::Inline},
      {"open_crowdworks_login", Runs::Task},
      {"report_timesheet_html", Runs::Task},
      {"capture_timesheet_html", Runs::Task},
      {"click_crowdworks_login", Runs::Task},
      {"scroll_crowdworks_page", Runs::Task},
      {"report_scroll_complete", Runs::Task},
      {"show_crowdworks_browser", Runs::Task},
      {"select_timesheet_option", Runs::Task},
      {"close_crowdworks_browser", Runs::Task},
      {"open_crowdworks_timesheets", Runs::Task},
      {"capture_crowdworks_screenshot", Runs::Task},
  };
  return rows;
}

// Inline commands are answered before the dispatcher returns; task commands are handed to the
// run time unanswered. Inline calls go without their arguments, so no body changes anything.
TEST_F(DispatcherTest, RunsInlineCommandsAtOnceAndTaskCommandsAsTasks) {
  for (const auto& row : command_table()) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(dispatch(row.name));
    // Inline commands leave no task behind; task commands leave exactly one, unanswered until it
    // runs.
    if (row.runs == Runs::Inline) {
      EXPECT_TRUE(last->answered);
      EXPECT_TRUE(app->tasks.empty());
    } else {
      EXPECT_FALSE(last->answered);
      EXPECT_EQ(app->tasks.size(), 1u);
    }
    // Queued tasks are dropped without running, so each command's task count starts from zero.
    app->tasks.clear();
  }
}

TEST_F(DispatcherTest, KnowsExactlyTheCommandsThatThePermissionModelGrants) {
  std::set<std::string> dispatched;
  for (const auto& row : command_table()) dispatched.insert(row.name);
  std::set<std::string> granted;
  for (const auto& permission : dorvale::app_permission_manifest().permissions) {
    granted.insert(permission.commands.begin(), permission.commands.end());
  }
  // Equal sets mean that every dispatched command has a grant and every granted command has a
  // handler.
  EXPECT_EQ(dispatched, granted);
}

TEST_F(DispatcherTest, StartsATaskForEveryCallEvenOfTheSameCommand) {
  ASSERT_TRUE(dispatch("capture_crowdworks_screenshot"));
  // Kept because the next dispatch replaces last.
  const auto first = last;
  ASSERT_TRUE(dispatch("capture_crowdworks_screenshot"));
  // Two calls make two tasks: the dispatcher does not merge calls to the same command.
  EXPECT_EQ(app->tasks.size(), 2u);
  app->run_tasks();
  EXPECT_TRUE(first->answered);
  EXPECT_TRUE(last->answered);
}

TEST_F(DispatcherTest, LeavesNamesThatAreNotExactlyACommandUnanswered) {
  // Near misses of real names: changed case, surrounding spaces, a newline, an embedded NUL byte
  // (the 14-character string is load_settings plus a NUL), a dropped or changed letter, an added
  // s, and a plugin name that the permission model knows but the dispatcher does not.
  const std::vector<std::string> names = {
      "",
      "Load_settings",
      "LOAD_SETTINGS",
      "load_settings ",
      " load_settings",
      "load_settings\n",
      std::string("load_settings\0", 14),
      "load_setting",
      "save_settingz",  // same length as two commands
      "capture_crowdworks_screenshoT",
      "capture_crowdworks_screenshots",
      "plugin:app|version",
      "unknown",
  };
  for (const auto& name : names) {
    SCOPED_TRACE(testing::PrintToString(name));
    // A name that is not taken gets no answer and queues nothing.
    EXPECT_FALSE(dispatch(name));
    EXPECT_FALSE(last->answered);
    EXPECT_TRUE(app->tasks.empty());
  }
}

struct ArgumentCase {
  std::string description;
  std::string command;
  Json args;
  std::string error;
};

// Lets gtest print a case by its description in failure messages instead of as raw bytes.
void PrintTo(const ArgumentCase& c, std::ostream* out) { *out << c.description; }

// Reuses the fixture, so each case runs with the temporary config folder and a fresh FakeApp.
class ArgumentDecoding : public DispatcherTest, public testing::WithParamInterface<ArgumentCase> {};

// The call is rejected with the argument error; a task command rejects from its task, after the
// dispatcher has returned.
TEST_P(ArgumentDecoding, RejectsTheCallWithTheFirstFailingArgument) {
  const auto& c = GetParam();
  // dispatch returns true because the name is a command; a bad argument shows only in the answer.
  ASSERT_TRUE(dispatch(c.command, c.args));
  app->run_tasks();
  ASSERT_TRUE(last->answered);
  EXPECT_FALSE(last->ok);
  // Errors take the form invalid args `key` for command `name`: detail, where the detail comes
  // from decoding that key's value.
  EXPECT_EQ(last->value, Json(c.error));
}

// Arguments are decoded key by key in a fixed order, and the first failure wins. With only
// contents and overwrite given, the error names folder, the first key in save_report_file's order.
// selectIndex must fit in 0 to 255, so 256 and -1 are refused, 1.5 fails on its type, and 255
// passes, which moves the error on to optionValue. Key names are matched case-sensitively.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArgumentDecoding,
    testing::Values(
        ArgumentCase{"missing last key",
                     "save_report_file",
                     {{"folder", "/tmp/r"}, {"filename", "a.txt"}, {"contents", "x"}},
                     "invalid args `overwrite` for command `save_report_file`: command "
                     "save_report_file missing required key overwrite"},
        ArgumentCase{"first missing key in decoding order",
                     "save_report_file",
                     {{"contents", "x"}, {"overwrite", false}},
                     "invalid args `folder` for command `save_report_file`: command "
                     "save_report_file missing required key folder"},
        ArgumentCase{"boolean given as a number",
                     "save_report_file",
                     {{"folder", "/tmp/r"}, {"filename", "a"}, {"contents", "x"}, {"overwrite", 1}},
                     "invalid args `overwrite` for command `save_report_file`: invalid type: "
                     "integer `1`, expected a boolean"},
        ArgumentCase{"null is not a string",
                     "save_screenshot_file",
                     {{"folder", "/tmp/s"}, {"filename", "a.png"}, {"dataUrl", nullptr}},
                     "invalid args `dataUrl` for command `save_screenshot_file`: invalid type: "
                     "null, expected a string"},
        ArgumentCase{"boolean given as a string",
                     "open_crowdworks_timesheets",
                     {{"visible", "true"}},
                     "invalid args `visible` for command `open_crowdworks_timesheets`: invalid "
                     "type: string \"true\", expected a boolean"},
        ArgumentCase{"select index above a byte",
                     "select_timesheet_option",
                     {{"selectIndex", 256}, {"optionValue", "2024-05"}},
                     "invalid args `selectIndex` for command `select_timesheet_option`: invalid "
                     "value: integer `256`, expected u8"},
        ArgumentCase{"negative select index",
                     "select_timesheet_option",
                     {{"selectIndex", -1}, {"optionValue", "2024-05"}},
                     "invalid args `selectIndex` for command `select_timesheet_option`: invalid "
                     "value: integer `-1`, expected u8"},
        ArgumentCase{"fractional select index",
                     "select_timesheet_option",
                     {{"selectIndex", 1.5}, {"optionValue", "2024-05"}},
                     "invalid args `selectIndex` for command `select_timesheet_option`: invalid "
                     "type: floating point `1.5`, expected u8"},
        ArgumentCase{"bad first key wins over a missing second key",
                     "select_timesheet_option",
                     {{"selectIndex", "1"}},
                     "invalid args `selectIndex` for command `select_timesheet_option`: invalid "
                     "type: string \"1\", expected u8"},
        ArgumentCase{"second key missing",
                     "select_timesheet_option",
                     {{"selectIndex", 255}},
                     "invalid args `optionValue` for command `select_timesheet_option`: command "
                     "select_timesheet_option missing required key optionValue"},
        ArgumentCase{"list with a non-string",
                     "report_timesheet_html",
                     {{"html", "<html></html>"}, {"selectedValues", Json::array({"a", 1})}},
                     "invalid args `selectedValues` for command `report_timesheet_html`: invalid "
                     "type: integer `1`, expected a string"},
        ArgumentCase{"list given as an object",
                     "report_timesheet_html",
                     {{"html", "<html></html>"}, {"selectedValues", Json::object()}},
                     "invalid args `selectedValues` for command `report_timesheet_html`: invalid "
                     "type: map, expected a sequence"},
        ArgumentCase{"missing html",
                     "report_timesheet_html",
                     {{"selectedValues", Json::array()}},
                     "invalid args `html` for command `report_timesheet_html`: command "
                     "report_timesheet_html missing required key html"},
        ArgumentCase{"found given as null",
                     "report_scroll_complete",
                     {{"found", nullptr}},
                     "invalid args `found` for command `report_scroll_complete`: invalid type: "
                     "null, expected a boolean"},
        ArgumentCase{"missing settings", "save_settings", Json::object(),
                     "invalid args `settings` for command `save_settings`: command save_settings "
                     "missing required key settings"},
        ArgumentCase{"missing target",
                     "scroll_crowdworks_page",
                     {{"kind", "top"}},
                     "invalid args `target` for command `scroll_crowdworks_page`: command "
                     "scroll_crowdworks_page missing required key target"},
        ArgumentCase{"key names are case-sensitive",
                     "open_crowdworks_timesheets",
                     {{"Visible", true}},
                     "invalid args `visible` for command `open_crowdworks_timesheets`: command "
                     "open_crowdworks_timesheets missing required key visible"}),
    [](const testing::TestParamInfo<ArgumentCase>& param_info) {
      // Test names allow only letters, digits and underscores, so every other character becomes
      // '_': "missing last key" becomes missing_last_key.
      std::string name;
      for (const char c : param_info.param.description)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

// Records are read by their own readers; their detail is passed on unchanged.
TEST_F(DispatcherTest, PassesOnTheRecordReadersDetail) {
  const Json bad_settings = "settings as text";
  const Json bad_target = {{"kind", "sideways"}};
  // The readers are called directly to get the detail that the dispatcher's answer must carry
  // after its prefix.
  const auto settings_detail = dorvale::app_settings_from_json(bad_settings);
  const auto target_detail = dorvale::scroll_target_from_json(bad_target);
  ASSERT_FALSE(settings_detail.ok());
  ASSERT_FALSE(target_detail.ok());

  // save_settings is inline, so its answer is ready without running tasks; scroll_crowdworks_page
  // below needs run_tasks first.
  ASSERT_TRUE(dispatch("save_settings", {{"settings", bad_settings}}));
  EXPECT_EQ(last->value, Json("invalid args `settings` for command `save_settings`: " +
                              settings_detail.error().text));

  ASSERT_TRUE(dispatch("scroll_crowdworks_page", {{"target", bad_target}}));
  app->run_tasks();
  EXPECT_EQ(last->value, Json("invalid args `target` for command `scroll_crowdworks_page`: " +
                              target_detail.error().text));
}

TEST_F(DispatcherTest, IgnoresKeysThatTheCommandDoesNotHave) {
  // Unknown keys, and keys that belong to other commands, such as target or selectIndex here, are
  // ignored rather than refused.
  ASSERT_TRUE(dispatch("report_scroll_complete", {{"found", true}, {"target", 42}}));
  const auto scroll_answer = last;
  ASSERT_TRUE(dispatch("report_timesheet_html", {{"extra", nullptr},
                                                 {"html", "<html></html>"},
                                                 {"selectedValues", Json::array({"1", "2"})},
                                                 {"selectIndex", 999}}));
  const auto capture_answer = last;
  app->run_tasks();
  // Both report commands answer ok with a null value once their tasks have run.
  EXPECT_TRUE(scroll_answer->ok);
  EXPECT_EQ(scroll_answer->value, Json(nullptr));
  EXPECT_TRUE(capture_answer->ok);
  EXPECT_EQ(capture_answer->value, Json(nullptr));

  // An argument cannot set the login state: with the fake's state untouched, the answer is
  // unknown.
  ASSERT_TRUE(dispatch("get_login_state", {{"state", "logged_in"}}));
  EXPECT_TRUE(last->ok);
  EXPECT_EQ(last->value, Json("unknown"));
}

TEST_F(DispatcherTest, ReadsTheLoginStateFromTheRegisteredState) {
  // The answer comes from the SessionState held in the app's state store, so LoggedOut reads back
  // as logged_out.
  app->state().get<dorvale::SessionState>().set(dorvale::LoginState::LoggedOut);
  ASSERT_TRUE(dispatch("get_login_state"));
  EXPECT_EQ(last->value, Json("logged_out"));
}

}  // namespace
