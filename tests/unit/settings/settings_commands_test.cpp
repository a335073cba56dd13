/*
 * Exercises load_settings and save_settings through a fake application handle that carries only a
 * package identifier. The fixture gives each test its own home folder with XDG_CONFIG_HOME unset,
 * so the settings file sits at HOME/.config/<identifier>/settings.json; tests needing other
 * folders set their own variables with ScopedEnvironment. A test saves or plants a file, then
 * checks both the bytes on disk against settings_file_text and the JSON that load answers, where
 * an empty output folder comes back as the resolved documents folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "lib/command_bodies.hpp"
#include "lib/settings_file.hpp"
#include "unit/settings/fake_app_handle.hpp"
#include "unit/settings/test_files.hpp"

namespace {

using dorvale::AppSettings;
using dorvale::default_app_settings;
using dorvale::load_settings;
using dorvale::save_settings;
using dorvale::settings_file_text;
using dorvale::platform::Json;
using dorvale::testing::FakeAppHandle;
using dorvale::testing::finishes_within;
using dorvale::testing::read_file;
using dorvale::testing::ScopedEnvironment;
using dorvale::testing::TemporaryFolder;
using dorvale::testing::write_file;

constexpr const char* IDENTIFIER = "com.brenholt.dorvale";

// A home folder of its own with no XDG variables set, so that the configuration home is
// $HOME/.config and the documents folder $HOME/Documents unless a test says otherwise.
class SettingsCommands : public ::testing::Test {
 protected:
  std::filesystem::path home() const { return home_.path(); }
  // Right only while XDG_CONFIG_HOME stays unset; tests that set it build their paths from that
  // folder instead.
  std::filesystem::path settings_folder() const { return home() / ".config" / IDENTIFIER; }
  std::filesystem::path settings_file() const { return settings_folder() / "settings.json"; }

  // Fails the test with the error text when the load does not succeed, yet still answers an empty
  // Json so the comparison that follows has a value.
  Json loaded() {
    auto answer = load_settings(app_);
    EXPECT_TRUE(answer.ok()) << answer.error().text;
    return answer.ok() ? *answer : Json();
  }

  // Differs from the defaults in a non-ASCII keyword and an absolute output folder, so a file
  // holding it can't pass for the defaults.
  AppSettings some_settings() const {
    AppSettings settings = default_app_settings();
    settings.project_keywords = {"A社"};
    settings.output_folder = "/reports";
    return settings;
  }

  // Declared before the variables that read its path: members are built in declaration order, so
  // HOME is set from a folder that already exists.
  TemporaryFolder home_;
  ScopedEnvironment home_variable_{"HOME", home_.path().string()};
  ScopedEnvironment config_variable_{"XDG_CONFIG_HOME", std::nullopt};
  FakeAppHandle app_{IDENTIFIER};
};

// The answered output folder is HOME/Documents though the defaults hold an empty one; dump()
// compares the whole text, and loading must not create even .config.
TEST_F(SettingsCommands, FirstLoadAnswersTheDefaultsWithDocumentsAndCreatesNothing) {
  Json expected = dorvale::app_settings_to_json(default_app_settings());
  expected["outputFolder"] = (home() / "Documents").string();
  EXPECT_EQ(loaded().dump(), expected.dump());
  EXPECT_FALSE(std::filesystem::exists(home() / ".config"));
}

TEST_F(SettingsCommands, SaveCreatesTheFolderAndLoadAnswersTheFile) {
  ASSERT_TRUE(save_settings(app_, some_settings()).ok());
  EXPECT_EQ(read_file(settings_file()), settings_file_text(some_settings()));
  EXPECT_EQ(loaded(), dorvale::app_settings_to_json(some_settings()));

  // A second save into the existing folder replaces the file.
  AppSettings changed = some_settings();
  changed.details_draft = "新しい下書き";
  const auto saved = save_settings(app_, changed);
  ASSERT_TRUE(saved.ok());
  // A successful save answers a null value, not the saved record.
  EXPECT_TRUE(saved->is_null());
  EXPECT_EQ(read_file(settings_file()), settings_file_text(changed));
}

// The substitution is made only in the answer; the file keeps the empty string.
TEST_F(SettingsCommands, EmptyOutputFolderIsStoredEmptyAndAnsweredAsDocuments) {
  AppSettings settings = some_settings();
  settings.output_folder = "";
  ASSERT_TRUE(save_settings(app_, settings).ok());
  EXPECT_EQ(loaded()["outputFolder"], (home() / "Documents").string());
  EXPECT_EQ(read_file(settings_file()), settings_file_text(settings));
}

// Only the empty string is replaced; a blank value is not trimmed.
TEST_F(SettingsCommands, OutputFolderOfOneSpaceIsAnsweredUnchanged) {
  AppSettings settings = some_settings();
  settings.output_folder = " ";
  ASSERT_TRUE(save_settings(app_, settings).ok());
  EXPECT_EQ(loaded()["outputFolder"], " ");
}

// A file that does not parse loads as the defaults and is left byte for byte; only a save moves it
// aside.
TEST_F(SettingsCommands, UnreadableFileLoadsAsDefaultsAndIsKeptBySave) {
  std::filesystem::create_directories(settings_folder());
  write_file(settings_file(), "{broken");
  EXPECT_EQ(loaded()["commonTemplate"], default_app_settings().common_template);
  EXPECT_EQ(read_file(settings_file()), "{broken");

  ASSERT_TRUE(save_settings(app_, some_settings()).ok());
  const auto names = dorvale::testing::names_in(settings_folder());
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0], "settings.json");
  EXPECT_TRUE(names[1].starts_with("settings.json.unreadable-")) << names[1];
  EXPECT_EQ(read_file(settings_folder() / names[1]), "{broken");
  EXPECT_EQ(loaded(), dorvale::app_settings_to_json(some_settings()));
}

// With XDG_CONFIG_HOME set, the settings folder and user-dirs.dirs both come from it; $HOME is
// expanded and the trailing slash dropped, so "$HOME/文書/" answers as HOME/文書.
TEST_F(SettingsCommands, FoldersFollowTheEnvironmentOfEachCall) {
  TemporaryFolder config;
  ScopedEnvironment config_home{"XDG_CONFIG_HOME", config.path().string()};
  write_file(config.path() / "user-dirs.dirs",
             "# written by xdg-user-dirs-update\n"
             "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
             "XDG_DOCUMENTS_DIR=\"$HOME/文書/\"\n");
  ASSERT_TRUE(save_settings(app_, default_app_settings()).ok());
  EXPECT_TRUE(std::filesystem::exists(config.path() / IDENTIFIER / "settings.json"));
  EXPECT_EQ(loaded()["outputFolder"], (home() / "文書").string());

  // The rewritten file changes the very next load, so the documents folder is looked up on each
  // call.
  write_file(config.path() / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/srv/docs\"\n");
  EXPECT_EQ(loaded()["outputFolder"], "/srv/docs");
}

// Both files the load reads are pipes with no writer; the load must finish within a second and
// answer as if neither file existed.
TEST_F(SettingsCommands, NamedPipesInPlaceOfTheFilesDoNotHoldTheLoad) {
  std::filesystem::create_directories(settings_folder());
  ASSERT_EQ(::mkfifo(settings_file().c_str(), 0600), 0);
  const auto user_dirs = home() / ".config" / "user-dirs.dirs";
  ASSERT_EQ(::mkfifo(user_dirs.c_str(), 0600), 0);
  Json answer;
  EXPECT_TRUE(finishes_within(std::chrono::seconds(1), {settings_file(), user_dirs},
                              [&] { answer = loaded(); }));
  Json expected = dorvale::app_settings_to_json(default_app_settings());
  expected["outputFolder"] = (home() / "Documents").string();
  EXPECT_EQ(answer.dump(), expected.dump());
}

// A byte that is not valid UTF-8 in the documents path comes back as U+FFFD, keeping the answer
// valid text.
TEST_F(SettingsCommands, DocumentsPathIsAnsweredAsValidText) {
  TemporaryFolder config;
  ScopedEnvironment config_home{"XDG_CONFIG_HOME", config.path().string()};
  write_file(config.path() / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/docs/\xFF\"\n");
  EXPECT_EQ(loaded()["outputFolder"], "/docs/\uFFFD");
}

TEST_F(SettingsCommands, RelativeConfigHomeIsIgnored) {
  ScopedEnvironment config_home{"XDG_CONFIG_HOME", "relative/config"};
  ASSERT_TRUE(save_settings(app_, some_settings()).ok());
  EXPECT_TRUE(std::filesystem::exists(settings_file()));
}

// With HOME unset but a configuration home given, loading still works and the documents folder is
// empty.
TEST_F(SettingsCommands, WithoutHomeDocumentsAreEmptyAndWithoutAnyFolderPathsAreUnknown) {
  TemporaryFolder config;
  {
    ScopedEnvironment config_home{"XDG_CONFIG_HOME", config.path().string()};
    ScopedEnvironment no_home{"HOME", std::nullopt};
    EXPECT_EQ(loaded()["outputFolder"], "");
  }
  // Past the block XDG_CONFIG_HOME is unset again and HOME is empty, so neither command has a
  // folder and both fail alike.
  ScopedEnvironment no_home{"HOME", ""};
  const auto load = load_settings(app_);
  ASSERT_FALSE(load.ok());
  EXPECT_EQ(load.error().text, "unknown path");
  const auto save = save_settings(app_, some_settings());
  ASSERT_FALSE(save.ok());
  EXPECT_EQ(save.error().text, "unknown path");
}

TEST_F(SettingsCommands, SaveFailsWithTheFileSystemErrorWhenTheFolderCannotBeMade) {
  // A plain file named .config makes creating the settings folder fail; the error is the folder's
  // path and the system's message.
  write_file(home() / ".config", "a file where the folder should be");
  const auto saved = save_settings(app_, some_settings());
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error().text, settings_folder().string() + ": Not a directory");
}

}  // namespace
