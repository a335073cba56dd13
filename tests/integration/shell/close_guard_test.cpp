// Closing the main window with its close button: a screen with an unsaved draft saves it before
// the window goes and the process ends; a screen without one lets the window close at once; a
// window whose page has died, or can no longer answer, still closes; a close that the page
// answered by keeping its window (its save failed) is over, however busy the page is later; and
// a close while the folder picker is open is not lost.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "integration/shell/shell_fixture.hpp"
#include "integration/support/top_level_windows.hpp"
#include "integration/support/wait.hpp"
#include "integration/support/web_processes.hpp"
#include "platform/webkit/close_watch.hpp"

namespace dorvale::test_support {
namespace {

using platform::Json;

/// The main window's title on the display.
constexpr const char* MAIN_WINDOW_TITLE = "Dorvale";

/// The template screen's autosaved text area.
constexpr const char* TEMPLATE_FIELD_ID = "common-template";

/// The autosave status line's text while the draft differs from what is stored.
constexpr const char* UNSAVED_STATUS = "未保存の変更があります";

/// The autosave status line's text after a failed save: the message and its retry button.
constexpr const char* FAILED_STATUS = "保存に失敗しました。再試行";

/// The autosave status line's text once the draft is stored.
constexpr const char* SAVED_STATUS = "保存しました";

/// A draft with lines, tokens and text outside ASCII, so that the stored copy shows it whole.
constexpr const char* TYPED_TEMPLATE = "【本日の作業】\n{{details}}\n以上、よろしくお願いします。";

/// The template screen's field and status line, once the field is there; null before.
constexpr const char* TEMPLATE_SCREEN_SCRIPT = R"js(
  const field = document.getElementById("common-template");
  if (field === null) return null;
  const status = document.querySelector(".card__footer .status");
  return { value: field.value, status: status === null ? null : status.textContent };
)js";

/// Changes the field's value the way typing does: through the element's own value setter (so
/// that React sees a change) and an "input" event. With `composing` an input-method
/// composition is opened first and left open.
std::string type_into_field_script(const std::string& id, const std::string& text, bool composing) {
  return "const field = document.getElementById(" + Json(id).dump() +
         ");\n"
         "if (field === null) throw new Error(\"no field " +
         id +
         "\");\n"
         "if (" +
         (composing ? "true" : "false") +
         ") {\n"
         "  field.dispatchEvent(new CompositionEvent(\"compositionstart\", { bubbles: true }));\n"
         "}\n"
         "const setValue = Object.getOwnPropertyDescriptor(\n"
         "  Object.getPrototypeOf(field), \"value\").set;\n"
         "setValue.call(field, " +
         Json(text).dump() +
         ");\n"
         "field.dispatchEvent(new Event(\"input\", { bubbles: true }));\n"
         "return field.value;\n";
}

/// The information screen's version line, once the version has arrived; null before.
constexpr const char* INFO_VERSION_SCRIPT = R"js(
  if (document.querySelector("h1")?.textContent !== "情報") return null;
  const line = [...document.querySelectorAll(".card p")]
    .map((paragraph) => paragraph.textContent)
    .find((text) => text.startsWith("バージョン "));
  return line === undefined || line === "バージョン 読み込み中…" ? null : line;
)js";

/// A page-side watcher of the close-request event that leaves a file behind when the event
/// reaches the page: the file outlives the window, so the test sees whether the close went
/// through the page or closed the window directly.
std::string watch_close_request_script(const std::filesystem::path& folder,
                                       const std::string& marker) {
  return "window.__NATIVE_BRIDGE__.event.on(\"window:close-requested\", () => {\n"
         "  void window.__NATIVE_BRIDGE__.core.invoke(\"save_report_file\", {\n"
         "    folder: " +
         Json(folder.string() + "/").dump() + ", filename: " + Json(marker).dump() +
         ",\n"
         "    contents: \"the close request reached the page\", overwrite: true,\n"
         "  });\n"
         "});\n"
         "return true;\n";
}

/// A process stopped (SIGSTOP) for a test. However the test ends, the process is resumed and
/// killed: left stopped, it would outlive its parent.
class StoppedProcess {
 public:
  explicit StoppedProcess(pid_t pid) : pid_(pid), stopped_(::kill(pid, SIGSTOP) == 0) {}
  StoppedProcess(const StoppedProcess&) = delete;
  StoppedProcess& operator=(const StoppedProcess&) = delete;
  ~StoppedProcess() {
    if (!stopped_) return;
    (void)::kill(pid_, SIGCONT);
    (void)::kill(pid_, SIGKILL);
  }

  bool stopped() const { return stopped_; }

 private:
  pid_t pid_;
  bool stopped_;
};

/// A page-side listener of the close-request event that never returns: the page's script
/// thread is busy for ever from the moment the close request reaches it.
constexpr const char* BUSY_ON_CLOSE_REQUEST_SCRIPT = R"js(
  window.__NATIVE_BRIDGE__.event.on("window:close-requested", () => {
    for (;;) {}
  });
  return true;
)js";

/// Keeps the page's script thread busy for a spell well past the time WebKit gives a web
/// process to answer before it reports the process unresponsive (3 s), then answers.
constexpr const char* BUSY_SPELL_SCRIPT = R"js(
  const end = Date.now() + 8000;
  while (Date.now() < end) {}
  return true;
)js";

/// How often the user presses a key in a busy page.
constexpr std::chrono::milliseconds KEY_PRESS_INTERVAL{250};

/// Counts the keys that reach the page from now on, in `window.keysPressed`.
constexpr const char* COUNT_KEYS_SCRIPT = R"js(
  window.keysPressed = 0;
  window.addEventListener("keydown", () => { window.keysPressed += 1; }, true);
  return true;
)js";

/// Clicks the autosave status line's retry button; false when there is none.
constexpr const char* CLICK_RETRY_SCRIPT = R"js(
  const retry = document.querySelector(".card__footer .autosave-status__retry");
  if (retry === null) return false;
  retry.click();
  return true;
)js";

/// The folder picker's title, by which the test finds it on the display.
constexpr const char* PICKER_TITLE = "close-guard-test folder picker";

/// Opens the folder picker the way the settings screen does, without waiting for its answer.
std::string open_folder_picker_script() {
  return "void window.__NATIVE_BRIDGE__.core.invoke(\"plugin:dialog|open\", {\n"
         "  title: " +
         Json(PICKER_TITLE).dump() +
         ", directory: true, multiple: false,\n"
         "});\n"
         "return true;\n";
}

class CloseGuardTest : public ::testing::Test {
 protected:
  /// Starts the host with fresh folders (so no settings file yet) and waits for its page.
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(start_host()); }

  void start_host() {
    client_.reset();
    host_.reset();
    auto started = start_rendered_host();
    ASSERT_TRUE(started) << started.error().text;
    host_.emplace(std::move(started->host));
    client_.emplace(std::move(started->client));
    ASSERT_FALSE(std::filesystem::exists(settings_file()));
  }

  std::filesystem::path settings_file() const { return settings_file_of(*host_); }

  /// Switches screens through the navigation column, as the user does.
  void open_screen(const std::string& label) {
    const auto clicked = client_->eval("main", World::Page, click_nav_link_script(label));
    ASSERT_TRUE(clicked) << clicked.error().text;
    ASSERT_EQ(clicked.value(), true) << "no navigation link " << label;
  }

  /// Opens the template screen and waits until its field shows the stored template.
  void open_template_screen() {
    ASSERT_NO_FATAL_FAILURE(open_screen("テンプレート設定"));
    const auto screen = eval_until(*client_, "main", World::Page, TEMPLATE_SCREEN_SCRIPT,
                                   [](const ScriptValue& value) { return !value.is_null(); });
    ASSERT_TRUE(screen) << screen.error().text;
  }

  void type_template(const std::string& text, bool composing) {
    const auto typed = client_->eval("main", World::Page,
                                     type_into_field_script(TEMPLATE_FIELD_ID, text, composing));
    ASSERT_TRUE(typed) << typed.error().text;
    ASSERT_EQ(typed.value(), text);
  }

  /// Clicks the main window's close button: the window manager's close request to the window.
  void press_close_button() {
    const auto main_window = find_main_window();
    ASSERT_TRUE(main_window) << main_window.error().text;
    const auto sent = request_close(main_window.value());
    ASSERT_TRUE(sent) << sent.error().text;
  }

  /// The main window on the display, once it is shown there.
  platform::Result<TopLevelWindow> find_main_window() { return find_window(MAIN_WINDOW_TITLE); }

  /// The host's viewable window with this title, once it is shown on the display.
  platform::Result<TopLevelWindow> find_window(const std::string& title) {
    std::optional<TopLevelWindow> found_window;
    std::string problem;
    const bool found = wait_until([&] {
      const auto windows = top_level_windows();
      if (!windows) {
        problem = windows.error().text;
        return true;
      }
      for (const auto& window : windows.value()) {
        if (window.pid == host_->pid() && window.viewable && window.title == title) {
          found_window = window;
          return true;
        }
      }
      return false;
    });
    if (!problem.empty()) return platform::Error{problem};
    if (!found || !found_window)
      return platform::Error{"no window \"" + title + "\" on the display"};
    return *found_window;
  }

  /// Waits for the host to end and expects the clean end that destroying "main" brings.
  void expect_clean_exit() {
    const auto status = host_->wait_for_exit(WINDOW_DEADLINE);
    ASSERT_TRUE(status.has_value()) << "the host still runs after the close request; "
                                    << "its error stream:\n"
                                    << host_->stderr_text();
    EXPECT_EQ(status->code, std::optional(0)) << status->describe() << "\n" << host_->stderr_text();
  }

  /// Waits until the template screen shows the typed template with `status` on its line.
  void expect_typed_template_with_status(const char* status) {
    const auto screen =
        eval_until_equals(*client_, "main", World::Page, TEMPLATE_SCREEN_SCRIPT,
                          ScriptValue{{"value", TYPED_TEMPLATE}, {"status", status}});
    ASSERT_TRUE(screen) << screen.error().text << "\n" << host_->stderr_text();
  }

  /// Expects the settings file to hold the typed template.
  void expect_typed_template_stored() {
    const auto text = read_text_file(settings_file());
    ASSERT_TRUE(text.has_value()) << "no settings file was written";
    const Json stored = Json::parse(*text, nullptr, false);
    ASSERT_TRUE(stored.is_object()) << *text;
    EXPECT_EQ(stored.value("commonTemplate", Json()), TYPED_TEMPLATE) << *text;
  }

  std::optional<HostProcess> host_;
  std::optional<ControlClient> client_;
};

TEST_F(CloseGuardTest, CloseRightAfterTypingSavesTheDraftBeforeTheProcessEnds) {
  ASSERT_NO_FATAL_FAILURE(open_template_screen());

  // The close follows the typing at once, well inside the autosave's pause, so it is the close
  // guard that has to save the draft before the window goes.
  ASSERT_NO_FATAL_FAILURE(type_template(TYPED_TEMPLATE, /*composing=*/false));
  ASSERT_NO_FATAL_FAILURE(press_close_button());
  ASSERT_NO_FATAL_FAILURE(expect_clean_exit());

  ASSERT_NO_FATAL_FAILURE(expect_typed_template_stored());
}

TEST_F(CloseGuardTest, CloseDuringAnInputMethodCompositionDestroysTheWindowWithoutSaving) {
  ASSERT_NO_FATAL_FAILURE(open_template_screen());

  ASSERT_NO_FATAL_FAILURE(type_template(TYPED_TEMPLATE, /*composing=*/true));
  // While the composition is open nothing is saved, so the line stays at "unsaved".
  ASSERT_NO_FATAL_FAILURE(expect_typed_template_with_status(UNSAVED_STATUS));

  ASSERT_NO_FATAL_FAILURE(press_close_button());
  ASSERT_NO_FATAL_FAILURE(expect_clean_exit());
  EXPECT_FALSE(std::filesystem::exists(settings_file()))
      << "the composed draft was saved: " << read_text_file(settings_file()).value_or("");
}

TEST_F(CloseGuardTest, CloseOnTheInformationScreenClosesTheWindowDirectly) {
  ASSERT_NO_FATAL_FAILURE(open_screen("情報"));
  // The version line shows once the screen's own version call has been answered; the leaving
  // screen's guard was removed before that call went out, so by now the native side knows
  // the page no longer listens for a close request.
  const auto version = eval_until(*client_, "main", World::Page, INFO_VERSION_SCRIPT,
                                  [](const ScriptValue& value) { return value.is_string(); });
  ASSERT_TRUE(version) << version.error().text;

  const std::string marker = "close-request-reached-the-page.txt";
  const auto watching =
      client_->eval("main", World::Page, watch_close_request_script(host_->home(), marker));
  ASSERT_TRUE(watching) << watching.error().text;

  ASSERT_NO_FATAL_FAILURE(press_close_button());
  ASSERT_NO_FATAL_FAILURE(expect_clean_exit());
  EXPECT_FALSE(std::filesystem::exists(host_->home() / marker))
      << "the close request went to the page instead of closing the window";
  EXPECT_FALSE(std::filesystem::exists(settings_file()))
      << read_text_file(settings_file()).value_or("");
}

TEST_F(CloseGuardTest, CloseAfterThePageHasDiedStillClosesTheWindow) {
  // The template screen's guard is registered; then the page's web process dies with it.
  ASSERT_NO_FATAL_FAILURE(open_template_screen());
  const std::vector<pid_t> web_processes = web_processes_of(host_->pid());
  ASSERT_EQ(web_processes.size(), 1u) << "the main window's web process was not found";
  ASSERT_EQ(::kill(web_processes.front(), SIGKILL), 0);
  const auto main_window = find_main_window();
  ASSERT_TRUE(main_window) << main_window.error().text;

  // A dead page can no longer answer a close request, so the window has to close without it.
  // The host learns of the death on its own time: the button is pressed again until the
  // window goes, which it never does while the dead page's listener is still counted.
  (void)wait_until([&] {
    if (host_->exit_status()) return true;
    // Once the window has left the display a request has nobody to reach, which is fine.
    (void)request_close(main_window.value());
    return false;
  });
  ASSERT_NO_FATAL_FAILURE(expect_clean_exit());
  EXPECT_FALSE(std::filesystem::exists(settings_file()));
}

TEST_F(CloseGuardTest, CloseEndsTheAppWhenThePageCannotAnswer) {
  // Each way leaves the page's close guard registered and unable to run; the close request
  // then has to end the app without the page. A page that never answers would keep it open
  // for ever, so a clean exit within the deadline is the close going on without it.
  struct StuckPage {
    const char* name;
    bool stop_web_process;  // else the page runs a script that never ends once asked
  };
  for (const auto& [name, stop_web_process] :
       {StuckPage{"web process stopped", true}, StuckPage{"page busy for ever", false}}) {
    SCOPED_TRACE(name);
    if (host_->exit_status()) {
      ASSERT_NO_FATAL_FAILURE(start_host());
    }
    ASSERT_NO_FATAL_FAILURE(open_template_screen());
    ASSERT_NO_FATAL_FAILURE(type_template(TYPED_TEMPLATE, /*composing=*/false));

    std::optional<StoppedProcess> stopped;
    if (stop_web_process) {
      const std::vector<pid_t> web_processes = web_processes_of(host_->pid());
      ASSERT_EQ(web_processes.size(), 1u) << "the main window's web process was not found";
      stopped.emplace(web_processes.front());
      ASSERT_TRUE(stopped->stopped());
    } else {
      // The page locks up the moment the close request reaches it.
      const auto busy = client_->eval("main", World::Page, BUSY_ON_CLOSE_REQUEST_SCRIPT);
      ASSERT_TRUE(busy) << busy.error().text;
    }

    ASSERT_NO_FATAL_FAILURE(press_close_button());
    ASSERT_NO_FATAL_FAILURE(expect_clean_exit());
  }
}

TEST_F(CloseGuardTest, CloseThatThePageKeptOpenIsOver) {
  ASSERT_NO_FATAL_FAILURE(open_template_screen());
  // A folder where the settings file belongs: every save fails on it, and leaves it.
  std::error_code error;
  ASSERT_TRUE(std::filesystem::create_directories(settings_file(), error)) << error.message();
  ASSERT_NO_FATAL_FAILURE(type_template(TYPED_TEMPLATE, /*composing=*/false));
  const auto main_window = find_main_window();
  ASSERT_TRUE(main_window) << main_window.error().text;

  // The close guard's save fails: the page keeps its window and says so on the status line.
  const auto pressed = std::chrono::steady_clock::now();
  ASSERT_NO_FATAL_FAILURE(press_close_button());
  ASSERT_NO_FATAL_FAILURE(expect_typed_template_with_status(FAILED_STATUS));

  // A close request that the page still holds is acted on once its deadline has passed, as the
  // lost draft showed: the page was busy later than that. Nothing on the page marks the
  // deadline, so the test lets it pass before the busy spell, which must not end the app.
  std::this_thread::sleep_until(pressed + platform::webkit::kCloseAnswerDeadline +
                                std::chrono::milliseconds(500));

  // The page is busy for a spell while the user presses keys in it, with no close asked. WebKit
  // finds the page unresponsive then (it looks only while it waits for the page, as for a key
  // press), but the close is over: the app goes on, and the page answers once the spell ends.
  const auto counting = client_->eval("main", World::Page, COUNT_KEYS_SCRIPT);
  ASSERT_TRUE(counting) << counting.error().text;
  auto busy = std::async(std::launch::async,
                         [this] { return client_->eval("main", World::Page, BUSY_SPELL_SCRIPT); });
  while (busy.wait_for(KEY_PRESS_INTERVAL) != std::future_status::ready) {
    // Once the window has gone a key reaches nobody; the spell's answer then says so.
    (void)press_shift_key(main_window.value());
  }
  const auto spell = busy.get();
  if (!spell) {
    const auto ended = host_->wait_for_exit(WINDOW_DEADLINE);
    FAIL() << spell.error().text << "; the host "
           << (ended ? "ended with " + ended->describe() : std::string("still runs")) << "\n"
           << host_->stderr_text();
  }
  // The keys did reach the page (held back until the spell was over).
  const auto keys =
      eval_until(*client_, "main", World::Page, "return window.keysPressed;",
                 [](const ScriptValue& value) { return value.is_number() && value > 0; });
  ASSERT_TRUE(keys) << keys.error().text;
  const auto after_spell = client_->eval("main", World::Page, TEMPLATE_SCREEN_SCRIPT);
  ASSERT_TRUE(after_spell) << after_spell.error().text << "\n" << host_->stderr_text();
  EXPECT_EQ(after_spell.value(),
            (ScriptValue{{"value", TYPED_TEMPLATE}, {"status", FAILED_STATUS}}));
  ASSERT_FALSE(host_->exit_status()) << host_->exit_status()->describe();

  // With the settings file writable again the retry stores the draft, and the next close ends
  // the app with the draft kept.
  ASSERT_TRUE(std::filesystem::remove(settings_file(), error)) << error.message();
  const auto retried = client_->eval("main", World::Page, CLICK_RETRY_SCRIPT);
  ASSERT_TRUE(retried) << retried.error().text;
  ASSERT_EQ(retried.value(), true) << "no retry button";
  ASSERT_NO_FATAL_FAILURE(expect_typed_template_with_status(SAVED_STATUS));
  ASSERT_NO_FATAL_FAILURE(press_close_button());
  ASSERT_NO_FATAL_FAILURE(expect_clean_exit());
  ASSERT_NO_FATAL_FAILURE(expect_typed_template_stored());
}

TEST_F(CloseGuardTest, CloseWhileTheFolderPickerIsOpenEndsTheApp) {
  // The template screen's guard is registered, so the close goes through the page as usual.
  ASSERT_NO_FATAL_FAILURE(open_template_screen());
  const auto opened = client_->eval("main", World::Page, open_folder_picker_script());
  ASSERT_TRUE(opened) << opened.error().text;
  const auto picker = find_window(PICKER_TITLE);
  ASSERT_TRUE(picker) << picker.error().text;

  // The picker is modal to the main window, which GTK then keeps from hearing its close
  // button; the close must neither be lost nor wait for a second press.
  ASSERT_NO_FATAL_FAILURE(press_close_button());
  ASSERT_NO_FATAL_FAILURE(expect_clean_exit());
}

}  // namespace
}  // namespace dorvale::test_support
