#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "lib/settings_file.hpp"
#include "unit/settings/test_files.hpp"

namespace {

using dorvale::AppSettings;
using dorvale::default_app_settings;
using dorvale::read_settings;
using dorvale::settings_file_text;
using dorvale::write_settings;
using dorvale::testing::finishes_within;
using dorvale::testing::read_file;
using dorvale::testing::TemporaryFolder;
using dorvale::testing::write_file;

constexpr const char* REQUIRED_MEMBERS =
    "\"projectKeywords\": [\"A社\"],\n  \"commonTemplate\": \"t\",\n  \"outputFolder\": \" \",\n"
    "  \"filenameFormat\": \"f.txt\",\n  \"detailsDraft\": \"d\"";

std::string nested_arrays(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

AppSettings stored_record() {
  AppSettings settings = default_app_settings();
  settings.project_keywords = {"A社"};
  settings.common_template = "t";
  settings.output_folder = " ";
  settings.filename_format = "f.txt";
  settings.details_draft = "d";
  return settings;
}

class SettingsFile : public ::testing::Test {
 protected:
  std::filesystem::path file() const { return folder_.path() / "settings.json"; }

  TemporaryFolder folder_;
};

struct StoredCase {
  const char* name;
  std::string bytes;
};

// Files that hold a record: read as stored_record().
class SettingsFileLoads : public SettingsFile, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(SettingsFileLoads, ReadsTheStoredRecord) {
  write_file(file(), GetParam().bytes);
  EXPECT_EQ(read_settings(file()), stored_record());
}

INSTANTIATE_TEST_SUITE_P(
    Files, SettingsFileLoads,
    ::testing::Values(
        StoredCase{"RequiredKeysOnly", std::string("{\n  ") + REQUIRED_MEMBERS + "\n}"},
        StoredCase{"ExtraKeySkipped",
                   std::string("{\"old\": {\"a\": [1, null]},\n  ") + REQUIRED_MEMBERS + "\n}"},
        StoredCase{"ArrayOfSix", R"([["A社"], "", "t", " ", "f.txt", "d"])"},
        StoredCase{"JsonWhiteSpaceAround", std::string(" \t\r\n{") + REQUIRED_MEMBERS + "}\r\n\t "},
        // Unknown values are passed over unbuilt, whatever they hold.
        StoredCase{"DeepUnknownValue", std::string("{\"old\": ") + nested_arrays(100'000) +
                                           ",\n  " + REQUIRED_MEMBERS + "\n}"},
        StoredCase{"UnknownNumbersBeyondDouble",
                   std::string("{\"old\": [1e400, -1e400],\n  ") + REQUIRED_MEMBERS + "\n}"},
        StoredCase{
            "UnknownLoneSurrogates",
            std::string("{\"old\": \"\\ud800\", \"\\udc00\": 1,\n  ") + REQUIRED_MEMBERS + "\n}"}),
    [](const auto& test) { return std::string(test.param.name); });

// Files that give the defaults in full, and stay as they are.
class SettingsFileFallsBack : public SettingsFile,
                              public ::testing::WithParamInterface<StoredCase> {};

TEST_P(SettingsFileFallsBack, GivesTheDefaultsAndLeavesTheFile) {
  write_file(file(), GetParam().bytes);
  EXPECT_EQ(read_settings(file()), default_app_settings());
  EXPECT_EQ(read_file(file()), GetParam().bytes);
}

std::string record_with(const std::string& member) {
  return std::string("{") + REQUIRED_MEMBERS + ",\n  " + member + "\n}";
}

INSTANTIATE_TEST_SUITE_P(
    Files, SettingsFileFallsBack,
    ::testing::Values(
        StoredCase{"MissingRequiredKey",
                   R"({"projectKeywords": ["A社"], "commonTemplate": "t", "outputFolder": "",)"
                   R"( "filenameFormat": "f"})"},
        StoredCase{"KeyGivenTwice", record_with(R"("detailsDraft": "d")")},
        StoredCase{"UnknownKeyGivenTwice", record_with(R"("old": 1, "old": 1)")},
        StoredCase{"NullValue", record_with(R"("screenshotFolder": null)")},
        StoredCase{"TextForBoolean", record_with(R"("saveScreenshots": "true")")},
        StoredCase{"NumberInKeywordList",
                   R"({"projectKeywords": ["A社", 3], "commonTemplate": "t", "outputFolder": "",)"
                   R"( "filenameFormat": "f", "detailsDraft": ""})"},
        StoredCase{"ByteOrderMark", std::string("\xEF\xBB\xBF{") + REQUIRED_MEMBERS + "}"},
        StoredCase{"ArrayOfEleven",
                   R"([["A社"], "", "t", " ", "f.txt", "d", true, false, "", "", ""])"},
        StoredCase{"LineComment", std::string("// settings\n{") + REQUIRED_MEMBERS + "}"},
        StoredCase{"BlockComment", std::string("{") + REQUIRED_MEMBERS + "/* x */}"},
        StoredCase{"TrailingText", std::string("{") + REQUIRED_MEMBERS + "}x"},
        StoredCase{"TwoValues", std::string("{") + REQUIRED_MEMBERS + "}{}"},
        StoredCase{"NonJsonWhiteSpace", std::string("{") + REQUIRED_MEMBERS + "}\f"},
        StoredCase{"InvalidUtf8InText", record_with("\"screenshotFolder\": \"\xC3\x28\"")},
        StoredCase{"EncodedSurrogateInText", record_with("\"screenshotFolder\": \"\xED\xA0\x80\"")},
        StoredCase{"Empty", ""}, StoredCase{"NotAnObject", "\"settings\""},
        StoredCase{"NulThenGarbageAfterValue",
                   std::string("{") + REQUIRED_MEMBERS + std::string("}\0 garbage {", 12)},
        StoredCase{"DeepValueInKnownKey",
                   record_with("\"screenshotFolder\": " + nested_arrays(100'000))},
        StoredCase{"DeepArrayForm", "[" + nested_arrays(100'000) + "]"},
        StoredCase{"UnclosedDeepUnknownValue",
                   std::string("{") + REQUIRED_MEMBERS + ", \"old\": " + std::string(100'000, '[')},
        StoredCase{"UnknownValueBreaksTheGrammar", record_with("\"old\": [1,]")},
        StoredCase{"UnknownValueWithBadEscape", record_with("\"old\": \"\\x\"")}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(SettingsFile, MissingFileOrFolderInItsPlaceGivesTheDefaults) {
  EXPECT_EQ(read_settings(file()), default_app_settings());
  std::filesystem::create_directory(file());
  EXPECT_EQ(read_settings(file()), default_app_settings());
}

TEST_F(SettingsFile, NamedPipeGivesTheDefaultsWithoutWaitingForAWriter) {
  ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0);
  AppSettings read;
  EXPECT_TRUE(
      finishes_within(std::chrono::seconds(1), {file()}, [&] { read = read_settings(file()); }));
  EXPECT_EQ(read, default_app_settings());
  EXPECT_TRUE(std::filesystem::is_fifo(file()));
}

TEST(SettingsFileText, DefaultsWithEmptyKeywordList) {
  EXPECT_EQ(settings_file_text(default_app_settings()),
            "{\n"
            "  \"projectKeywords\": [],\n"
            "  \"selectedProjectKeyword\": \"\",\n"
            "  \"commonTemplate\": \"お世話になっております。●●です。\\n\\n"
            "本日は合計{{today_work_time}}稼働いたしました。\\n以下、内容内訳です。\\n"
            "{{details}}\\n\\n今月の合計稼働時間：{{monthly_work_time}}\\n"
            "今月の残り時間　　：{{remaining_time}}\\n超過時間：{{over_time}}\\nーーーー\\n"
            "◆今後のお休み予定\\nなし\\n\",\n"
            "  \"outputFolder\": \"\",\n"
            "  \"filenameFormat\": \"YYYY-MM-DD_日報.txt\",\n"
            "  \"detailsDraft\": \"\",\n"
            "  \"showFetchWindow\": true,\n"
            "  \"saveScreenshots\": false,\n"
            "  \"screenshotFolder\": \"\",\n"
            "  \"screenshotFilenameFormat\": \"YYYY-MM-DD_勤怠\"\n"
            "}");
}

AppSettings record_with_every_kind_of_character() {
  AppSettings settings = default_app_settings();
  settings.project_keywords = {"A社", "", "q\"b\\s/"};
  settings.selected_project_keyword = "A社";
  settings.common_template = std::string("c\x01\x1f\b\f\t\r\n", 8) + std::string(1, '\0') + "\x7f";
  settings.output_folder = "/home/u/出力";
  settings.details_draft = "作業\u3000内容</script>";
  settings.show_fetch_window = false;
  settings.save_screenshots = true;
  settings.screenshot_folder = "C:\\shots";
  return settings;
}

TEST(SettingsFileText, KeywordListControlCharactersAndJapanese) {
  EXPECT_EQ(settings_file_text(record_with_every_kind_of_character()),
            "{\n"
            "  \"projectKeywords\": [\n"
            "    \"A社\",\n"
            "    \"\",\n"
            "    \"q\\\"b\\\\s/\"\n"
            "  ],\n"
            "  \"selectedProjectKeyword\": \"A社\",\n"
            "  \"commonTemplate\": \"c\\u0001\\u001f\\b\\f\\t\\r\\n\\u0000\x7f\",\n"
            "  \"outputFolder\": \"/home/u/出力\",\n"
            "  \"filenameFormat\": \"YYYY-MM-DD_日報.txt\",\n"
            "  \"detailsDraft\": \"作業\u3000内容</script>\",\n"
            "  \"showFetchWindow\": false,\n"
            "  \"saveScreenshots\": true,\n"
            "  \"screenshotFolder\": \"C:\\\\shots\",\n"
            "  \"screenshotFilenameFormat\": \"YYYY-MM-DD_勤怠\"\n"
            "}");
}

TEST_F(SettingsFile, WriteThenReadGivesTheSameRecord) {
  for (const AppSettings& settings :
       {default_app_settings(), stored_record(), record_with_every_kind_of_character()}) {
    ASSERT_TRUE(write_settings(file(), settings).ok());
    EXPECT_EQ(read_file(file()), settings_file_text(settings));
    EXPECT_EQ(read_settings(file()), settings);
  }
  // Nothing but the settings file is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(SettingsFile, WriteDropsKeysTheRecordLacks) {
  write_file(file(), std::string("{\"old\": true,\n  ") + REQUIRED_MEMBERS + "\n}");
  ASSERT_TRUE(write_settings(file(), read_settings(file())).ok());
  EXPECT_EQ(read_file(file()), settings_file_text(stored_record()));
}

TEST_F(SettingsFile, WriteFailsWithTheFileSystemErrorWhenTheFolderIsMissing) {
  const auto missing = folder_.path() / "missing" / "settings.json";
  const auto written = write_settings(missing, stored_record());
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error().text, missing.string() + ": No such file or directory");
  EXPECT_FALSE(std::filesystem::exists(missing.parent_path()));
}

// A save killed at any moment leaves the old or the new file, never a part of one. The child
// saves two records in turn; the parent kills it at moments spread over one save.
TEST_F(SettingsFile, KilledSaveLeavesAWholeFile) {
  AppSettings first = stored_record();
  AppSettings second = record_with_every_kind_of_character();
  for (int i = 0; i < 5000; ++i) {
    first.project_keywords.push_back("キーワード" + std::to_string(i));
    second.project_keywords.push_back("keyword" + std::to_string(i));
  }
  const std::string first_text = settings_file_text(first);
  const std::string second_text = settings_file_text(second);
  ASSERT_TRUE(write_settings(file(), first).ok());

  constexpr int MOMENTS = 40;
  for (int moment = 0; moment < MOMENTS; ++moment) {
    int saved[2];
    ASSERT_EQ(::pipe(saved), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(saved[0]);
      for (int round = 0;; ++round) {
        if (!write_settings(file(), round % 2 == 0 ? second : first).ok()) ::_exit(1);
        if (::write(saved[1], "s", 1) != 1) ::_exit(1);
      }
    }
    ::close(saved[1]);

    // Time one save, then kill the child at this round's share of the next one.
    char mark = 0;
    ASSERT_EQ(::read(saved[0], &mark, 1), 1);
    const auto save_started = std::chrono::steady_clock::now();
    ASSERT_EQ(::read(saved[0], &mark, 1), 1);
    const auto one_save = std::chrono::steady_clock::now() - save_started;
    std::this_thread::sleep_for(one_save * moment / MOMENTS);
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(saved[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped saving on its own";

    const std::string text = read_file(file());
    EXPECT_TRUE(text == first_text || text == second_text)
        << "killed at " << moment << "/" << MOMENTS << " of a save, the file holds " << text.size()
        << " bytes";
  }
  const AppSettings read = read_settings(file());
  EXPECT_TRUE(read == first || read == second);
}

}  // namespace
