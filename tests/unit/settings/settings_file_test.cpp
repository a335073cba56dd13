/*
 * Checks read_settings, write_settings and settings_file_text directly on a settings.json in a
 * fresh temporary folder. Parameterized suites write raw bytes: a file holding a valid record
 * reads as stored_record(), any other reads as the defaults and is left as it was, and a save over
 * such a file first moves it aside as settings.json.unreadable-<date>-<time> and then writes the
 * new text. Further tests cover pipes, folders and links in the file's place, file modes, the
 * exact text written, and saves killed part way, which must leave one whole file.
 */
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "lib/settings_file.hpp"
#include "unit/settings/test_files.hpp"

namespace {

using dorvale::AppSettings;
using dorvale::default_app_settings;
using dorvale::read_settings;
using dorvale::settings_file_text;
using dorvale::write_settings;
using dorvale::testing::bytes_read_so_far;
using dorvale::testing::finishes_within;
using dorvale::testing::names_in;
using dorvale::testing::read_file;
using dorvale::testing::TemporaryFolder;
using dorvale::testing::write_file;

// These five keys alone make a readable record, the remaining fields taking their defaults, which
// is what stored_record() assumes; no braces or trailing comma, so callers wrap them and add
// members.
constexpr const char* REQUIRED_MEMBERS =
    "\"projectKeywords\": [\"A社\"],\n  \"commonTemplate\": \"t\",\n  \"outputFolder\": \" \",\n"
    "  \"filenameFormat\": \"f.txt\",\n  \"detailsDraft\": \"d\"";

// nested_arrays(3) is "[[[]]]"; the tests use depth 100'000, far deeper than any settings value.
std::string nested_arrays(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

// Mirrors REQUIRED_MEMBERS field for field on top of the defaults, so a file holding those members
// must read as exactly this.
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

  /// The names of the copies kept beside the settings file.
  std::vector<std::string> kept_copies() const {
    std::vector<std::string> kept;
    // Keeps only names with the kept-copy prefix, leaving settings.json itself out.
    for (const auto& name : names_in(folder_.path())) {
      if (name.starts_with("settings.json.unreadable-")) kept.push_back(name);
    }
    return kept;
  }

  // A new folder for each test, so names_in sees only what the test made.
  TemporaryFolder folder_;
};

// name becomes the test name through the lambda given to INSTANTIATE_TEST_SUITE_P; bytes are
// written to the file verbatim, NULs included.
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

// ArrayOfSix gives values by position in the file text's key order: keywords, selected keyword,
// template, output folder, file name format, draft. Unknown members are passed over unbuilt, so
// 100'000 levels of nesting, numbers beyond double range and lone surrogate escapes inside them
// still read.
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

// Besides answering the defaults, reading must not alter or move the file.
TEST_P(SettingsFileFallsBack, GivesTheDefaultsAndLeavesTheFile) {
  write_file(file(), GetParam().bytes);
  EXPECT_EQ(read_settings(file()), default_app_settings());
  EXPECT_EQ(read_file(file()), GetParam().bytes);
}

// Appends one member after the required ones; given a required key, that key then appears twice.
std::string record_with(const std::string& member) {
  return std::string("{") + REQUIRED_MEMBERS + ",\n  " + member + "\n}";
}

// The cases: duplicate keys, known or unknown; null or wrongly typed values; a byte order mark;
// comments; text, a second value or non-JSON white space after the record; bad UTF-8 in text; deep
// nesting where a value is built, or left unclosed; an unknown value that is not valid JSON; and
// eleven array items. NulThenGarbageAfterValue passes its length, 12, since the NUL would
// otherwise end the literal.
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

// A missing file and a folder at its path both give the defaults.
TEST_F(SettingsFile, MissingFileOrFolderInItsPlaceGivesTheDefaults) {
  EXPECT_EQ(read_settings(file()), default_app_settings());
  std::filesystem::create_directory(file());
  EXPECT_EQ(read_settings(file()), default_app_settings());
}

// The pipe has no writer, so a read that blocked on it would never end; finishing within a second
// shows it does not, and the pipe is left in place.
TEST_F(SettingsFile, NamedPipeGivesTheDefaultsWithoutWaitingForAWriter) {
  ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0);
  AppSettings read;
  EXPECT_TRUE(
      finishes_within(std::chrono::seconds(1), {file()}, [&] { read = read_settings(file()); }));
  EXPECT_EQ(read, default_app_settings());
  EXPECT_TRUE(std::filesystem::is_fifo(file()));
}

// 16 × 1024 × 1024 = 16,777,216 bytes: a file of exactly this size must load, and one byte more is
// refused.
constexpr std::size_t SIZE_LIMIT = std::size_t{16} * 1024 * 1024;

/// The stored record's file text padded with JSON white space to `size` bytes.
std::string stored_record_of_size(std::size_t size) {
  std::string text = settings_file_text(stored_record());
  // Pads with spaces after the closing brace, which JSON allows; a size below the text's length
  // would cut the record instead.
  text.resize(size, ' ');
  return text;
}

TEST_F(SettingsFile, FileAtTheSizeLimitLoads) {
  write_file(file(), stored_record_of_size(SIZE_LIMIT));
  EXPECT_EQ(read_settings(file()), stored_record());
}

// Differs from stored_record() in keywords and draft, so the second save is told apart from the
// first.
AppSettings another_record() {
  AppSettings settings = stored_record();
  settings.project_keywords = {"B社", "C社"};
  settings.details_draft = "次の下書き";
  return settings;
}

struct UnreadableCase {
  const char* name;
  std::string bytes;
  std::uintmax_t sparse_size = 0;  // when not 0, the file is this long, holes after the bytes
};

// Files that load as the defaults: a save keeps them aside once and then writes the record.
class SettingsFileKeptOnSave : public SettingsFile,
                               public ::testing::WithParamInterface<UnreadableCase> {
 protected:
  // resize_file extends the file past the written bytes, so the 2 GiB case needs no 2 GiB buffer.
  void make_old_file() const {
    write_file(file(), GetParam().bytes);
    if (GetParam().sparse_size != 0) {
      std::filesystem::resize_file(file(), GetParam().sparse_size);
    }
  }
  // The size the kept copy must have: the extended length for sparse cases, else the byte count.
  std::uintmax_t old_size() const {
    return GetParam().sparse_size != 0 ? GetParam().sparse_size : GetParam().bytes.size();
  }
};

// Reading gives the defaults, the save keeps the old file aside once under a time-stamped name and
// writes the new text, and a second save over the now readable file keeps nothing more.
TEST_P(SettingsFileKeptOnSave, SaveKeepsTheOldBytesUnderAKeptNameOnce) {
  make_old_file();
  const auto read_before = bytes_read_so_far();
  EXPECT_EQ(read_settings(file()), default_app_settings());
  ASSERT_TRUE(write_settings(file(), stored_record()).ok());
  const auto read_after = bytes_read_so_far();
  // Files over the size limit are refused by their size, unread; the others are small.
  if (read_before && read_after) {
    // 64 KiB is far below 16 MiB, so this fails if the over-limit or 2 GiB file was read through
    // instead of refused by its size.
    EXPECT_LT(*read_after - *read_before, 64u * 1024);
  }

  const auto kept = kept_copies();
  ASSERT_EQ(kept.size(), 1u) << "folder holds "
                             << ::testing::PrintToString(names_in(folder_.path()));
  // Eight digits, a dash, six digits: the %Y%m%d-%H%M%S shape that local_time_stamp builds.
  EXPECT_TRUE(std::regex_match(kept[0], std::regex(R"(settings\.json\.unreadable-\d{8}-\d{6})")))
      << kept[0];
  // An equal size shows the old file was kept whole; bytes are compared only for the cases without
  // holes.
  EXPECT_EQ(std::filesystem::file_size(folder_.path() / kept[0]), old_size());
  if (GetParam().sparse_size == 0) {
    EXPECT_EQ(read_file(folder_.path() / kept[0]), GetParam().bytes);
  }
  EXPECT_EQ(read_file(file()), settings_file_text(stored_record()));

  // The file reads well now: the next save replaces it with no second copy.
  ASSERT_TRUE(write_settings(file(), another_record()).ok());
  // Only the new file and the single copy remain.
  EXPECT_EQ(names_in(folder_.path()), (std::vector<std::string>{"settings.json", kept[0]}));
  EXPECT_EQ(read_settings(file()), another_record());
}

// RecordOneByteOverTheSizeLimit is a valid record padded to 16,777,217 bytes, so only its size
// makes it unreadable.
INSTANTIATE_TEST_SUITE_P(
    Files, SettingsFileKeptOnSave,
    ::testing::Values(
        UnreadableCase{"ByteOrderMark", std::string("\xEF\xBB\xBF{") + REQUIRED_MEMBERS + "}"},
        UnreadableCase{"TextForBoolean", record_with(R"("showFetchWindow": "false")")},
        UnreadableCase{"TrailingComma", std::string("{") + REQUIRED_MEMBERS + ",\n}"},
        UnreadableCase{"InvalidUtf8InText", record_with("\"screenshotFolder\": \"\xC3\x28\"")},
        UnreadableCase{"KeyGivenTwice", record_with(R"("detailsDraft": "d")")},
        UnreadableCase{"NotJson", "{broken"}, UnreadableCase{"Empty", ""},
        UnreadableCase{"RecordOneByteOverTheSizeLimit", stored_record_of_size(SIZE_LIMIT + 1)},
        UnreadableCase{"SparseTwoGiB", "{", std::uintmax_t{2} << 30}),
    [](const auto& test) { return std::string(test.param.name); });

// An extra unknown key does not make a file unreadable, so replacing it keeps no copy.
TEST_F(SettingsFile, SaveOverAGoodFileKeepsNoCopy) {
  write_file(file(), std::string("{\"old\": true,\n  ") + REQUIRED_MEMBERS + "\n}");
  ASSERT_TRUE(write_settings(file(), another_record()).ok());
  EXPECT_EQ(names_in(folder_.path()), std::vector<std::string>{"settings.json"});
}

// Formats a time as local YYYYMMDD-HHMMSS, 15 characters, the same stamp the kept names carry.
std::string local_time_stamp(std::time_t time) {
  std::tm local{};
  ::localtime_r(&time, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  return stamp;
}

TEST_F(SettingsFile, KeptNameTakenAlreadyIsNotReplaced) {
  // Earlier copies hold every name the save can choose from its time during the next minute.
  const std::time_t start = std::time(nullptr);
  std::vector<std::string> earlier;
  // Every second from start to start + 60, 61 names, so whichever second the save stamps, its
  // plain name is already taken.
  for (std::time_t t = start; t <= start + 60; ++t) {
    earlier.push_back("settings.json.unreadable-" + local_time_stamp(t));
    write_file(folder_.path() / earlier.back(), "earlier copy");
  }
  write_file(file(), "{broken");
  ASSERT_TRUE(write_settings(file(), stored_record()).ok());
  // Past start + 60 the save could stamp a name no earlier copy holds, and the test would prove
  // nothing.
  ASSERT_LT(std::time(nullptr), start + 60) << "the save took a minute";

  // No earlier copy may be overwritten.
  for (const auto& name : earlier) EXPECT_EQ(read_file(folder_.path() / name), "earlier copy");
  const auto kept = kept_copies();
  ASSERT_EQ(kept.size(), earlier.size() + 1);
  std::vector<std::string> new_names;
  for (const auto& name : kept) {
    if (std::find(earlier.begin(), earlier.end(), name) == earlier.end()) new_names.push_back(name);
  }
  ASSERT_EQ(new_names.size(), 1u);
  // Expected to carry -2 after the taken stamp.
  EXPECT_TRUE(new_names[0].ends_with("-2")) << new_names[0];
  EXPECT_EQ(read_file(folder_.path() / new_names[0]), "{broken");
}

TEST_F(SettingsFile, FailedMoveAsideFailsTheSaveAndLeavesTheFile) {
  // The kept name would be longer than a file name can be.
  const auto long_file = folder_.path() / (std::string(240, 's') + ".json");
  write_file(long_file, "{broken");
  const auto written = write_settings(long_file, stored_record());
  ASSERT_FALSE(written.ok());
  // The error names the settings file's path, and nothing changes: the old file stays and no new
  // name appears.
  EXPECT_EQ(written.error().text, long_file.string() + ": File name too long");
  EXPECT_EQ(read_file(long_file), "{broken");
  EXPECT_EQ(names_in(folder_.path()), std::vector<std::string>{long_file.filename().string()});
}

struct ModeCase {
  const char* name;
  std::filesystem::perms old_mode;
};

class SettingsFileMode : public SettingsFile, public ::testing::WithParamInterface<ModeCase> {};

// Whatever mode the old file had, even none, the saved file ends as owner read and write only.
TEST_P(SettingsFileMode, SavedFileIsTheOwnersOnly) {
  write_file(file(), settings_file_text(stored_record()));
  std::filesystem::permissions(file(), GetParam().old_mode);
  ASSERT_TRUE(write_settings(file(), another_record()).ok());
  EXPECT_EQ(std::filesystem::status(file()).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(read_file(file()), settings_file_text(another_record()));
}

INSTANTIATE_TEST_SUITE_P(Modes, SettingsFileMode,
                         ::testing::Values(ModeCase{"EveryoneReads", std::filesystem::perms(0644)},
                                           ModeCase{"NobodyReads", std::filesystem::perms::none},
                                           ModeCase{"GroupWrites", std::filesystem::perms(0660)}),
                         [](const auto& test) { return std::string(test.param.name); });

/// Runs `work` on the settings file in `folder` as an ordinary user, for whom permissions hold:
/// in a child process that gives up root first when the test runs as root. That child enters
/// the folder while it is still root and names the file from there, since the folders above
/// (a private temporary folder) may be closed to it. Its answer, or nothing when root cannot be
/// given up.
std::optional<bool> as_ordinary_user(
    const std::filesystem::path& folder,
    const std::function<bool(const std::filesystem::path& file)>& work) {
  // Not root: permissions already hold for this process, so work runs in place on the full path.
  if (::geteuid() != 0) return work(folder / "settings.json");
  const pid_t child = ::fork();
  if (child < 0) return std::nullopt;
  // The forked child leaves only through _exit, so the parent's exit handlers and buffered output
  // are not run twice; code 0 or 1 carries work's answer.
  if (child == 0) {
    constexpr uid_t NOBODY = 65534;
    // chdir first, while root may still pass the closed folders above; setgroups and setgid
    // precede setuid because after setuid the process can no longer change its groups. Exit code 2
    // is kept for this failure.
    if (::chdir(folder.c_str()) != 0 || ::setgroups(0, nullptr) != 0 || ::setgid(NOBODY) != 0 ||
        ::setuid(NOBODY) != 0) {
      ::_exit(2);
    }
    ::_exit(work("settings.json") ? 0 : 1);
  }
  int status = 0;
  // Code 2, a failed wait or a child ended by a signal all mean no answer, and the caller skips.
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 2) {
    return std::nullopt;
  }
  return WEXITSTATUS(status) == 0;
}

TEST_F(SettingsFile, FileTheUserCannotOpenIsKeptAndTheSavedOneReadsBack) {
  // A good record, but nobody may read it.
  write_file(file(), settings_file_text(stored_record()));
  // Good text but mode none: a reader bound by permissions can't open it and so must treat it as
  // unreadable.
  std::filesystem::permissions(file(), std::filesystem::perms::none);
  if (::geteuid() == 0) {
    // As root, folder and file go to the ids the child takes on, so the child owns them and may
    // rename inside the folder.
    ASSERT_EQ(::chown(folder_.path().c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chown(file().c_str(), 65534, 65534), 0);
  }
  // In the child: reading gives the defaults, the save succeeds, and the saved record reads back.
  const auto done = as_ordinary_user(folder_.path(), [](const std::filesystem::path& file) {
    return read_settings(file) == default_app_settings() &&
           write_settings(file, another_record()).ok() && read_settings(file) == another_record();
  });
  if (!done) GTEST_SKIP() << "cannot run as an ordinary user here";
  EXPECT_TRUE(*done) << "as an ordinary user, the save was not read back";

  const auto kept = kept_copies();
  ASSERT_EQ(kept.size(), 1u);
  const auto kept_file = folder_.path() / kept[0];
  // The kept file still has the old mode, none, and the old bytes.
  EXPECT_EQ(std::filesystem::status(kept_file).permissions(), std::filesystem::perms::none);
  // Its owner may read it once they allow themselves to.
  std::filesystem::permissions(kept_file, std::filesystem::perms::owner_read);
  EXPECT_EQ(read_file(kept_file), settings_file_text(stored_record()));
  EXPECT_EQ(read_file(file()), settings_file_text(another_record()));
}

TEST_F(SettingsFile, NamedPipeIsKeptWithoutWaitingForAWriter) {
  // A pipe in the file's place is set aside still a pipe, with no wait for a writer, and a regular
  // file is written in its place.
  ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0);
  bool saved = false;
  EXPECT_TRUE(finishes_within(std::chrono::seconds(1), {file()},
                              [&] { saved = write_settings(file(), stored_record()).ok(); }));
  ASSERT_TRUE(saved);
  const auto kept = kept_copies();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_TRUE(std::filesystem::is_fifo(folder_.path() / kept[0]));
  EXPECT_EQ(read_file(file()), settings_file_text(stored_record()));
}

TEST_F(SettingsFile, FolderInPlaceFailsTheSaveAndStays) {
  // A folder at the path is neither moved aside nor entered: the save fails with the system's
  // message and the folder's contents stay.
  std::filesystem::create_directory(file());
  write_file(file() / "inside", "kept");
  const auto written = write_settings(file(), stored_record());
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error().text, file().string() + ": Is a directory");
  EXPECT_EQ(names_in(folder_.path()), std::vector<std::string>{"settings.json"});
  EXPECT_EQ(read_file(file() / "inside"), "kept");
}

TEST_F(SettingsFile, LinkToAnUnreadableFileIsReplacedAndWhatItNamesIsLeft) {
  write_file(folder_.path() / "elsewhere.json", "{broken");
  // The link is replaced by a regular file holding the new text; its target keeps the broken bytes
  // and no copy is kept.
  std::filesystem::create_symlink("elsewhere.json", file());
  ASSERT_TRUE(write_settings(file(), stored_record()).ok());
  EXPECT_FALSE(std::filesystem::is_symlink(file()));
  EXPECT_EQ(read_file(file()), settings_file_text(stored_record()));
  EXPECT_EQ(read_file(folder_.path() / "elsewhere.json"), "{broken");
  EXPECT_TRUE(kept_copies().empty());
}

TEST(SettingsFileText, DefaultsWithEmptyKeywordList) {
  // Two-space indent, keys in a fixed order, an empty list as [] on one line, newlines escaped as
  // \n and non-ASCII characters written as is.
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
  // The control characters get an explicit length and the NUL is appended apart, since a NUL
  // inside a literal would end the string there.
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

// Each record writes exactly its settings_file_text and reads back equal; afterwards the folder
// holds only settings.json, so saving leaves no temporary file behind.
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

// The old key vanishes on rewrite because the text is rebuilt from the record's fields alone.
TEST_F(SettingsFile, WriteDropsKeysTheRecordLacks) {
  write_file(file(), std::string("{\"old\": true,\n  ") + REQUIRED_MEMBERS + "\n}");
  ASSERT_TRUE(write_settings(file(), read_settings(file())).ok());
  EXPECT_EQ(read_file(file()), settings_file_text(stored_record()));
}

// Writing does not create a missing folder: it fails with the path and the system's message, and
// the folder still does not exist.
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
  // 5,000 extra keywords each make a save last long enough to be cut at many points.
  for (int i = 0; i < 5000; ++i) {
    first.project_keywords.push_back("キーワード" + std::to_string(i));
    second.project_keywords.push_back("keyword" + std::to_string(i));
  }
  const std::string first_text = settings_file_text(first);
  const std::string second_text = settings_file_text(second);
  ASSERT_TRUE(write_settings(file(), first).ok());

  constexpr int MOMENTS = 40;
  for (int moment = 0; moment < MOMENTS; ++moment) {
    // The child writes one byte after each finished save, which lets the parent time a save.
    int saved[2];
    ASSERT_EQ(::pipe(saved), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(saved[0]);
      // Alternates second and first without end; a failed save exits with code 1, which the signal
      // check below catches.
      for (int round = 0;; ++round) {
        if (!write_settings(file(), round % 2 == 0 ? second : first).ok()) ::_exit(1);
        if (::write(saved[1], "s", 1) != 1) ::_exit(1);
      }
    }
    ::close(saved[1]);

    // Time one save, then kill the child at this round's share of the next one.
    char mark = 0;
    // The first byte marks the end of a save; the second comes one whole save later.
    ASSERT_EQ(::read(saved[0], &mark, 1), 1);
    const auto save_started = std::chrono::steady_clock::now();
    ASSERT_EQ(::read(saved[0], &mark, 1), 1);
    const auto one_save = std::chrono::steady_clock::now() - save_started;
    // For example, moment 10 of 40 kills the child a quarter of the way into the next save.
    std::this_thread::sleep_for(one_save * moment / MOMENTS);
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(saved[0]);
    // Ending any way but by the signal means the child stopped early and this moment went
    // untested.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped saving on its own";

    const std::string text = read_file(file());
    // The file must equal one of the two texts byte for byte, never a mix or a cut.
    EXPECT_TRUE(text == first_text || text == second_text)
        << "killed at " << moment << "/" << MOMENTS << " of a save, the file holds " << text.size()
        << " bytes";
  }
  // The file left by the last kill must also parse into one of the two records.
  const AppSettings read = read_settings(file());
  EXPECT_TRUE(read == first || read == second);
}

}  // namespace
