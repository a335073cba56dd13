/*
 * Tests the dialog plugin's "open" command as a single-folder picker on a real GTK display. Each
 * test's fixture makes a temporary folder, a plugin instance and a shown toplevel with role "main"
 * that stands for the calling window. Tests call "open" through `call_plugin`, wait for a visible
 * GtkFileChooserDialog among the toplevels, drive it with gtk_dialog_response and then wait for
 * the answer. The answer is the folder path on accept and null on cancel or close. Arguments that
 * are not a single-folder pick are refused at once, with no picker shown.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <memory>
#include <string>

#include "integration/plugins/plugin_call.hpp"
#include "platform/gobject_ptr.hpp"
#include "platform/plugins/plugins.hpp"

using dorvale::platform::Json;
using dorvale::platform::GCharPtr;
using dorvale::test::call_plugin;
using dorvale::test::pump_until;

namespace {

// Lets a unique_ptr own a toplevel and destroy it, closing the window at the end of each test.
struct WidgetDestroy {
  void operator()(GtkWidget* widget) const { gtk_widget_destroy(widget); }
};

// Frees only the list cells; gtk_window_list_toplevels does not reference the windows it lists.
struct ListFree {
  void operator()(GList* list) const { g_list_free(list); }
};

/// A shown toplevel window in the role of the application window "main".
std::unique_ptr<GtkWidget, WidgetDestroy> show_main_window() {
  // The folder-picker test expects this window to become the picker's transient parent.
  std::unique_ptr<GtkWidget, WidgetDestroy> window(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_role(GTK_WINDOW(window.get()), "main");
  gtk_window_set_title(GTK_WINDOW(window.get()), "Dorvale");
  gtk_widget_show(window.get());
  // Waits until the window is mapped, so it is on screen before any picker opens from it.
  EXPECT_TRUE(pump_until([&] { return gtk_widget_get_mapped(window.get()); }));
  return window;
}

/// The folder picker that is shown, or null.
GtkWindow* shown_picker() {
  const std::unique_ptr<GList, ListFree> toplevels(gtk_window_list_toplevels());
  for (GList* item = toplevels.get(); item != nullptr; item = item->next) {
    // Only a visible chooser counts, so one that was answered and hidden is not found again.
    if (GTK_IS_FILE_CHOOSER_DIALOG(item->data) && gtk_widget_get_visible(GTK_WIDGET(item->data))) {
      return GTK_WINDOW(item->data);
    }
  }
  return nullptr;
}

/// The folder that the picker shows, once it has loaded it.
std::string current_folder(GtkWindow* picker) {
  // The folder is null until the chooser has loaded one; the empty string stands for that case.
  const GCharPtr folder(gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(picker)));
  return folder ? folder.get() : "";
}

class DialogPluginTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The chooser saves its view settings when it closes: keep them in memory, away from the
    // user's settings (and from a settings daemon that a test display does not have).
    g_setenv("GSETTINGS_BACKEND", "memory", TRUE);
  }

  DialogPluginTest() {
    // mkdtemp replaces the XXXXXX in the buffer in place with a unique name and returns null on
    // failure; `data()` is writable, so the buffer is edited directly.
    std::string name = (std::filesystem::temp_directory_path() / "dorvale-picker-XXXXXX");
    EXPECT_NE(::mkdtemp(name.data()), nullptr);
    folder_ = name;
  }
  // Removes the temporary folder and anything the tests made in it; the member destructors then
  // destroy the main window.
  ~DialogPluginTest() override { std::filesystem::remove_all(folder_); }

  /// Opens the picker from "main" starting at the temporary folder; answers the call's answer
  /// once the picker is shown.
  std::shared_ptr<dorvale::test::Answer> open_picker() {
    // The answer may still be pending on return, because the plugin keeps the main loop running
    // while the picker is open.
    auto answer = call_plugin(*plugin_, "open",
                              {{"title", "日報の出力フォルダを選択"},
                               {"directory", true},
                               {"multiple", false},
                               {"defaultPath", folder_.string()}});
    EXPECT_TRUE(pump_until([] { return shown_picker() != nullptr; }));
    return answer;
  }

  std::unique_ptr<dorvale::platform::Plugin> plugin_ =
      dorvale::platform::plugins::make_dialog_plugin();
  std::unique_ptr<GtkWidget, WidgetDestroy> main_window_ = show_main_window();
  std::filesystem::path folder_;
};

TEST_F(DialogPluginTest, AFolderPickerModalToTheCallingWindowStartsAtTheDefaultPath) {
  const auto answer = open_picker();
  GtkWindow* picker = shown_picker();
  ASSERT_NE(picker, nullptr);
  EXPECT_FALSE(answer->answered);  // the main loop runs while the picker is shown

  EXPECT_EQ(gtk_window_get_transient_for(picker), GTK_WINDOW(main_window_.get()));
  EXPECT_TRUE(gtk_window_get_modal(picker));
  EXPECT_STREQ(gtk_window_get_title(picker), "日報の出力フォルダを選択");
  EXPECT_EQ(gtk_file_chooser_get_action(GTK_FILE_CHOOSER(picker)),
            GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER);
  EXPECT_FALSE(gtk_file_chooser_get_select_multiple(GTK_FILE_CHOOSER(picker)));
  // The chooser loads the default path asynchronously, so the test waits for a folder before
  // comparing.
  EXPECT_TRUE(pump_until([&] { return !current_folder(picker).empty(); }));
  EXPECT_EQ(current_folder(picker), folder_.string());

  // Cancelling closes the picker before the fixture is torn down.
  gtk_dialog_response(GTK_DIALOG(picker), GTK_RESPONSE_CANCEL);
  EXPECT_TRUE(pump_until([&] { return answer->answered; }));
}

TEST_F(DialogPluginTest, AnswersTheChosenFolder) {
  // A non-ASCII folder name checks that the path is answered unchanged.
  const auto chosen = folder_ / "レポート";
  std::filesystem::create_directory(chosen);
  const auto answer = open_picker();
  GtkWindow* picker = shown_picker();
  ASSERT_NE(picker, nullptr);

  // The user opens the folder and accepts it once the picker shows it.
  ASSERT_TRUE(gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(picker), chosen.c_str()));
  // Accepting only after the chooser shows the folder makes the folder the selection.
  ASSERT_TRUE(pump_until([&] { return current_folder(picker) == chosen.string(); }));
  gtk_dialog_response(GTK_DIALOG(picker), GTK_RESPONSE_ACCEPT);

  ASSERT_TRUE(pump_until([&] { return answer->answered; }));
  ASSERT_TRUE(answer->ok) << answer->value.dump();
  EXPECT_EQ(answer->value, chosen.string());
  EXPECT_TRUE(pump_until([] { return shown_picker() == nullptr; }));
}

TEST_F(DialogPluginTest, AnswersNullWhenCancelled) {
  // Both a Cancel button and closing the dialog window must answer null and hide the picker.
  for (const int response : {GTK_RESPONSE_CANCEL, GTK_RESPONSE_DELETE_EVENT}) {
    SCOPED_TRACE(response);
    const auto answer = open_picker();
    GtkWindow* picker = shown_picker();
    ASSERT_NE(picker, nullptr);
    gtk_dialog_response(GTK_DIALOG(picker), response);

    ASSERT_TRUE(pump_until([&] { return answer->answered; }));
    ASSERT_TRUE(answer->ok) << answer->value.dump();
    EXPECT_TRUE(answer->value.is_null());
    EXPECT_TRUE(pump_until([] { return shown_picker() == nullptr; }));
  }
}

TEST_F(DialogPluginTest, RefusesWhatIsNoSingleFolderPick) {
  struct Case {
    Json args;
    std::string expected_error;
  };
  // A false or missing `directory`, `multiple` set to true, and a non-string `defaultPath` are
  // each refused at once, before any picker is shown.
  for (const auto& [args, expected_error] : std::vector<Case>{
           {{{"title", "t"}, {"directory", false}, {"multiple", false}},
            "invalid args `directory` for command `open`: only folders can be picked"},
           {{{"title", "t"}},
            "invalid args `directory` for command `open`: only folders can be picked"},
           {{{"title", "t"}, {"directory", true}, {"multiple", true}},
            "invalid args `multiple` for command `open`: only one folder can be picked"},
           {{{"title", "t"}, {"directory", true}, {"defaultPath", 3}},
            "invalid args `defaultPath` for command `open`: invalid type: integer `3`, expected a "
            "string"},
       }) {
    SCOPED_TRACE(args.dump());
    const auto answer = call_plugin(*plugin_, "open", args);
    ASSERT_TRUE(answer->answered);
    EXPECT_FALSE(answer->ok);
    EXPECT_EQ(answer->value, expected_error);
    EXPECT_EQ(shown_picker(), nullptr);
  }
}

}  // namespace
