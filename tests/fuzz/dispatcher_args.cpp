// The command dispatcher's argument decoding, for all sixteen commands, on an application
// without windows. The first input byte picks the command, the rest is the JSON text of its
// `args` (any value: a page may send anything). Every call is answered exactly once. The keys
// are decoded in the command's order and the first one that is missing or of the wrong type
// rejects the call with its argument error; a call whose arguments all decode gets no argument
// error. Commands that write files write only inside the scratch folder: their folder and file
// name strings are replaced before the call, which keeps every type as the page sent it.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lib/app_settings.hpp"
#include "lib/dispatcher.hpp"
#include "platform/json.hpp"
#include "tests/fuzz/fuzz_support.hpp"
#include "tests/unit/dispatcher/fakes.hpp"
#include "timesheet/scroll_target.hpp"

namespace {

using dorvale::fuzz::require;
using dorvale::platform::Json;

enum class Kind { String, Bool, U8, StringList, Settings, Target };

struct Key {
  std::string_view name;
  Kind kind;
};

struct Command {
  std::string_view name;
  std::vector<Key> keys;  // in decoding order
};

const std::vector<Command>& commands() {
  static const std::vector<Command> table = {
      {"load_settings", {}},
      {"save_settings", {{"settings", Kind::Settings}}},
      {"get_login_state", {}},
      {"save_report_file",
       {{"folder", Kind::String},
        {"filename", Kind::String},
        {"contents", Kind::String},
        {"overwrite", Kind::Bool}}},
      {"save_screenshot_file",
       {{"folder", Kind::String}, {"filename", Kind::String}, {"dataUrl", Kind::String}}},
      {"open_crowdworks_login", {}},
      {"report_timesheet_html", {{"html", Kind::String}, {"selectedValues", Kind::StringList}}},
      {"capture_timesheet_html", {}},
      {"click_crowdworks_login", {}},
      {"scroll_crowdworks_page", {{"target", Kind::Target}}},
      {"report_scroll_complete", {{"found", Kind::Bool}}},
      {"show_crowdworks_browser", {}},
      {"select_timesheet_option", {{"selectIndex", Kind::U8}, {"optionValue", Kind::String}}},
      {"close_crowdworks_browser", {}},
      {"open_crowdworks_timesheets", {{"visible", Kind::Bool}}},
      {"capture_crowdworks_screenshot", {}},
  };
  return table;
}

bool decodes(const Json& value, Kind kind) {
  switch (kind) {
    case Kind::String:
      return value.is_string();
    case Kind::Bool:
      return value.is_boolean();
    case Kind::U8:
      // Integers only: a fraction, even 1.0, is not a byte.
      if (value.is_number_unsigned()) return value.get<std::uint64_t>() <= 255;
      if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        return number >= 0 && number <= 255;
      }
      return false;
    case Kind::StringList:
      if (!value.is_array()) return false;
      for (const auto& item : value) {
        if (!item.is_string()) return false;
      }
      return true;
    case Kind::Settings:
      return dorvale::app_settings_from_json(value).ok();
    case Kind::Target:
      return dorvale::scroll_target_from_json(value).ok();
  }
  return false;
}

/// The argument error's opening for the first key that does not decode, with the whole text
/// when the key is missing; empty when every key decodes.
struct ExpectedError {
  std::string opening;
  bool missing = false;
};

ExpectedError first_failing_key(const Command& command, const Json& args) {
  for (const auto& key : command.keys) {
    const std::string name(key.name);
    const std::string opening =
        "invalid args `" + name + "` for command `" + std::string(command.name) + "`: ";
    if (!args.is_object() || !args.contains(name)) {
      return {opening + "command " + std::string(command.name) + " missing required key " + name,
              true};
    }
    if (!decodes(args[name], key.kind)) return {opening, false};
  }
  return {};
}

/// Points the file-writing commands at the scratch folder; only string values are replaced.
void confine_to_scratch(const Command& command, Json& args) {
  if (!args.is_object()) return;
  if (command.name != "save_report_file" && command.name != "save_screenshot_file") return;
  const auto folder = args.find("folder");
  if (folder != args.end() && folder->is_string()) {
    // An empty folder is kept for the screenshot, which refuses it before writing.
    if (command.name == "save_report_file" || !folder->get<std::string>().empty()) {
      *folder = (dorvale::fuzz::scratch_folder() / "out").string();
    }
  }
  const auto filename = args.find("filename");
  if (filename != args.end() && filename->is_string() && !filename->get<std::string>().empty()) {
    *filename = "file";
  }
}

struct Outcome {
  int answers = 0;
  bool ok = false;
  Json value;
};

Outcome call(const std::shared_ptr<dorvale::testing::FakeApp>& app, std::string_view command,
             Json args) {
  auto outcome = std::make_shared<Outcome>();
  const bool taken = dorvale::dispatch_command(dorvale::platform::Invocation{
      .command = std::string(command),
      .args = std::move(args),
      .window_label = "main",
      .webview_label = "main",
      .app = app,
      .responder = dorvale::platform::Responder([outcome](bool ok, Json value) {
        ++outcome->answers;
        outcome->ok = ok;
        outcome->value = std::move(value);
      }),
  });
  require(taken, "the dispatcher did not take one of its own commands");
  app->run_tasks();
  require(outcome->answers == 1, "a call was not answered exactly once");
  return *outcome;
}

/// After a settings save, loading answers the saved record (an empty output folder is answered
/// as the Documents folder, so it is left out of the comparison).
void check_saved_settings(const std::shared_ptr<dorvale::testing::FakeApp>& app,
                          const Json& settings) {
  const auto saved = dorvale::app_settings_from_json(settings);
  Json expected = dorvale::app_settings_to_json(*saved);
  const auto loaded = call(app, "load_settings", Json::object());
  require(loaded.ok && loaded.value.is_object(), "settings could not be loaded after a save");
  Json answered = loaded.value;
  if (saved->output_folder.empty()) {
    answered.erase("outputFolder");
    expected.erase("outputFolder");
  }
  require(answered == expected, "loading after a save answered another record");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const auto& scratch = dorvale::fuzz::scratch_folder();
  std::filesystem::create_directories(scratch / "out");
  std::filesystem::create_directories(scratch / "home");
  setenv("HOME", (scratch / "home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (scratch / "config").c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const Command& command = commands()[data[0] % commands().size()];
  Json args = Json::parse(dorvale::fuzz::text_of(data + 1, size - 1), nullptr,
                          /*allow_exceptions=*/false);
  if (args.is_discarded()) return 0;
  confine_to_scratch(command, args);

  const auto expected = first_failing_key(command, args);
  const auto app = std::make_shared<dorvale::testing::FakeApp>();
  const auto outcome = call(app, command.name, args);
  const bool argument_error = !outcome.ok && outcome.value.is_string() &&
                              outcome.value.get<std::string>().starts_with("invalid args `");
  if (expected.opening.empty()) {
    require(!argument_error, "a call whose arguments all decode got an argument error");
  } else {
    require(!outcome.ok && outcome.value.is_string(),
            "a call with a bad argument was not rejected");
    const auto text = outcome.value.get<std::string>();
    require(expected.missing ? text == expected.opening : text.starts_with(expected.opening),
            "the call was rejected with another key's or another kind of argument error");
    return 0;
  }

  if (command.name == "get_login_state") {
    require(outcome.ok && outcome.value == "unknown",
            "the login state of a new app is not unknown");
  } else if (command.name == "report_scroll_complete" || command.name == "report_timesheet_html") {
    require(outcome.ok && outcome.value.is_null(), "a report was not answered with null");
  } else if (command.name == "save_settings") {
    require(outcome.ok && outcome.value.is_null(), "saving settings to the scratch folder failed");
    check_saved_settings(app, args["settings"]);
  }
  return 0;
}
