/*
 * Maps a command name from the page to one of sixteen handler functions and runs it, either at
 * once on the calling thread or as a task that the application spawns. Each handler decodes its
 * arguments in turn through argument, which looks the key up in the call's JSON object and hands
 * the value to a reader. The first missing or unreadable argument rejects the call. Handlers that
 * need shared state fetch it by type from the app's state store. answer turns a body's Result into
 * a resolve or a reject.
 */
#include "lib/dispatcher.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "config/app_config.hpp"
#include "lib/command_bodies.hpp"
#include "platform/json_reader.hpp"

namespace dorvale {
namespace {

using platform::Error;
using platform::Invocation;
namespace json_reader = platform::json_reader;

// For key "folder", command "save_report_file" and detail "x" the text is "invalid args `folder`
// for command `save_report_file`: x".
std::string argument_error(std::string_view key, std::string_view command,
                           std::string_view detail) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
         "`: " + std::string(detail);
}

/// Reads the page argument `key` of a call with `read`; the error is the call's argument error.
template <class Read>
auto argument(const Invocation& call, const char* key, Read read) -> decltype(read(call.args)) {
  // Args that are not an object, such as null or an array, give end(), so every key counts as
  // missing.
  const auto found = call.args.is_object() ? call.args.find(key) : call.args.end();
  if (found == call.args.end()) {
    return Error{argument_error(key, call.command,
                                "command " + call.command + " missing required key " + key)};
  }
  // A success passes through unchanged; only a failure's text is wrapped with the key and command.
  auto value = read(*found);
  if (!value) return Error{argument_error(key, call.command, value.error().text)};
  return value;
}

// The result is moved out, so a JSON value is handed over without a copy.
void answer(const platform::Responder& responder, Result<Json> result) {
  if (result) {
    responder.resolve(std::move(result).value());
  } else {
    responder.reject(result.error().text);
  }
}

// One function per command: decodes the page arguments in order (the first failure rejects the
// call), takes the injected parameters, runs the body and answers.

void run_load_settings(Invocation& call) { answer(call.responder, load_settings(*call.app)); }

void run_save_settings(Invocation& call) {
  auto settings = argument(call, "settings", app_settings_from_json);
  // Returning the reject ends the handler before the body runs; save_settings never sees undecoded
  // settings.
  if (!settings) return call.responder.reject(settings.error().text);
  answer(call.responder, save_settings(*call.app, *settings));
}

void run_get_login_state(Invocation& call) {
  // This body has no failure path, so its value is resolved directly.
  call.responder.resolve(get_login_state(call.app->state().get<SessionState>()));
}

void run_save_report_file(Invocation& call) {
  // Arguments are read in this order, so a call missing both folder and contents reports only
  // folder.
  auto folder = argument(call, "folder", json_reader::read_string);
  if (!folder) return call.responder.reject(folder.error().text);
  auto filename = argument(call, "filename", json_reader::read_string);
  if (!filename) return call.responder.reject(filename.error().text);
  auto contents = argument(call, "contents", json_reader::read_string);
  if (!contents) return call.responder.reject(contents.error().text);
  auto overwrite = argument(call, "overwrite", json_reader::read_bool);
  if (!overwrite) return call.responder.reject(overwrite.error().text);
  answer(call.responder, save_report_file(*folder, *filename, *contents, *overwrite));
}

void run_save_screenshot_file(Invocation& call) {
  auto folder = argument(call, "folder", json_reader::read_string);
  if (!folder) return call.responder.reject(folder.error().text);
  auto filename = argument(call, "filename", json_reader::read_string);
  if (!filename) return call.responder.reject(filename.error().text);
  auto data_url = argument(call, "dataUrl", json_reader::read_string);
  if (!data_url) return call.responder.reject(data_url.error().text);
  answer(call.responder, save_screenshot_file(*folder, *filename, *data_url));
}

void run_open_crowdworks_login(Invocation& call) {
  answer(call.responder, open_crowdworks_login(*call.app));
}

void run_report_timesheet_html(Invocation& call) {
  auto html = argument(call, "html", json_reader::read_string);
  if (!html) return call.responder.reject(html.error().text);
  auto selected_values = argument(call, "selectedValues", json_reader::read_string_list);
  if (!selected_values) return call.responder.reject(selected_values.error().text);
  // The capture state is passed by reference, so the body updates the state shared with other
  // commands, such as capture_timesheet_html.
  auto& capture = call.app->state().get<TimesheetCaptureState>();
  // The decoded strings are moved out of their Results into the capture record.
  call.responder.resolve(report_timesheet_html(
      capture, TimesheetCapture{std::move(html).value(), std::move(selected_values).value()}));
}

void run_capture_timesheet_html(Invocation& call) {
  auto& capture = call.app->state().get<TimesheetCaptureState>();
  answer(call.responder, capture_timesheet_html(*call.app, capture));
}

void run_click_crowdworks_login(Invocation& call) {
  answer(call.responder, click_crowdworks_login(*call.app));
}

void run_scroll_crowdworks_page(Invocation& call) {
  auto target = argument(call, "target", scroll_target_from_json);
  if (!target) return call.responder.reject(target.error().text);
  auto& scroll = call.app->state().get<ScrollState>();
  // The scroll state is shared with report_scroll_complete, which reports back into the same
  // object.
  answer(call.responder, scroll_crowdworks_page(*call.app, scroll, *target));
}

void run_report_scroll_complete(Invocation& call) {
  auto found = argument(call, "found", json_reader::read_bool);
  if (!found) return call.responder.reject(found.error().text);
  // report_scroll_complete yields a plain value, so the call always resolves once found decodes.
  call.responder.resolve(report_scroll_complete(call.app->state().get<ScrollState>(), *found));
}

void run_show_crowdworks_browser(Invocation& call) {
  answer(call.responder, show_crowdworks_browser(*call.app));
}

void run_select_timesheet_option(Invocation& call) {
  // A selectIndex that read_u8 refuses rejects the call, with the reader's text as the detail.
  auto select_index = argument(call, "selectIndex", json_reader::read_u8);
  if (!select_index) return call.responder.reject(select_index.error().text);
  auto option_value = argument(call, "optionValue", json_reader::read_string);
  if (!option_value) return call.responder.reject(option_value.error().text);
  answer(call.responder, select_timesheet_option(*call.app, *select_index, *option_value));
}

void run_close_crowdworks_browser(Invocation& call) {
  answer(call.responder, close_crowdworks_browser(*call.app));
}

void run_open_crowdworks_timesheets(Invocation& call) {
  auto visible = argument(call, "visible", json_reader::read_bool);
  if (!visible) return call.responder.reject(visible.error().text);
  answer(call.responder, open_crowdworks_timesheets(*call.app, *visible));
}

void run_capture_crowdworks_screenshot(Invocation& call) {
  answer(call.responder, capture_crowdworks_screenshot(*call.app));
}

// Inline runs the handler on the dispatching thread before dispatch_command returns. Task hands it
// to the app's spawn_task.
enum class Runs { Inline, Task };

// A plain function pointer keeps each entry constant, so the whole table is a constexpr array.
struct Command {
  std::string_view name;
  Runs runs;
  void (*run)(Invocation&);
};

// The command table, ordered by name length so that a lookup narrows by length first.
constexpr std::array<Command, 16> kCommands{{
    {"load_settings", Runs::Inline, run_load_settings},
    {"save_settings", Runs::Inline, run_save_settings},
    {"get_login_state", Runs::Inline, run_get_login_state},
    {"save_report_file", Runs::Inline, run_save_report_file},
    {"save_screenshot_file", Runs::Inline, run_save_screenshot_file},
    {"open_crowdworks_login", Runs::Task, run_open_crowdworks_login},
    {"report_timesheet_html", Runs::Task, run_report_timesheet_html},
    {"capture_timesheet_html", Runs::Task, run_capture_timesheet_html},
    {"click_crowdworks_login", Runs::Task, run_click_crowdworks_login},
    {"scroll_crowdworks_page", Runs::Task, run_scroll_crowdworks_page},
    {"report_scroll_complete", Runs::Task, run_report_scroll_complete},
    {"show_crowdworks_browser", Runs::Task, run_show_crowdworks_browser},
    {"select_timesheet_option", Runs::Task, run_select_timesheet_option},
    {"close_crowdworks_browser", Runs::Task, run_close_crowdworks_browser},
    {"open_crowdworks_timesheets", Runs::Task, run_open_crowdworks_timesheets},
    {"capture_crowdworks_screenshot", Runs::Task, run_capture_crowdworks_screenshot},
}};

// Orders commands by name length alone; names of equal length count as equivalent.
constexpr bool shorter(const Command& a, const Command& b) { return a.name.size() < b.name.size(); }
// Fails the build when an added entry breaks the length order that equal_range in find_command
// relies on.
static_assert(std::is_sorted(kCommands.begin(), kCommands.end(), shorter));

/// The command with exactly this name (bytes compared, case-sensitive), or null.
const Command* find_command(std::string_view name) {
  // Only the name's length matters to the comparison; the other fields of the probe are never
  // read.
  const Command probe{name, Runs::Inline, nullptr};
  // "save_settings" has 13 characters, so the range holds just load_settings and save_settings.
  // find_if then compares only those two.
  const auto [first, last] = std::equal_range(kCommands.begin(), kCommands.end(), probe, shorter);
  const auto found =
      std::find_if(first, last, [&](const Command& command) { return command.name == name; });
  // An unknown name of a used length, or of no used length (an empty range), gives null.
  return found == last ? nullptr : &*found;
}

}  // namespace

bool dispatch_command(Invocation invocation) {
  const Command* command = find_command(invocation.command);
  // Unknown names are left unanswered, for another handler to take.
  if (!command) return false;
  if (command->runs == Runs::Inline) {
    command->run(invocation);
    return true;
  }
  // The task owns the whole call; nothing here waits for it or keeps a handle to it.
  const auto app = invocation.app;
  // The closure is mutable because run takes the Invocation by non-const reference.
  app->spawn_task([run = command->run, call = std::move(invocation)]() mutable { run(call); });
  return true;
}

void exit_when_main_window_destroyed(platform::AppHandle& app, platform::Window& window,
                                     platform::WindowEvent event) {
  // Both tests must hold: a Destroyed event for any other window, or any other event for the main
  // window, does nothing.
  if (event.kind == platform::WindowEventKind::Destroyed && window.label() == MAIN_WINDOW_LABEL) {
    app.request_exit(0);
  }
}

}  // namespace dorvale
