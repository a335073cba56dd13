/*
 * Tests the two command-level writers. save_report_file writes text byte for byte and answers an
 * object with status "saved" or "exists" and the path; without overwrite an existing name is kept.
 * save_screenshot_file takes a PNG data URL, decodes its base64 payload and replaces the target,
 * answering only the path as a JSON string. The cases cover path joining, missing folders, NUL in
 * names, and the order in which screenshot input is checked before any file is touched.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "lib/command_bodies.hpp"
#include "unit/settings/test_files.hpp"

namespace {

using dorvale::save_report_file;
using dorvale::save_screenshot_file;
using dorvale::platform::Json;
using dorvale::testing::read_file;
using dorvale::testing::TemporaryFolder;
using dorvale::testing::write_file;

constexpr const char* PNG_PREFIX = "data:image/png;base64,";

bool is_empty_folder(const std::filesystem::path& folder) {
  return std::filesystem::is_empty(folder);
}

class FileWriters : public ::testing::Test {
 protected:
  // Paths are given as strings because both writers take the folder and name as strings.
  std::string folder() const { return folder_.path().string(); }
  std::string in_folder(const std::string& name) const { return (folder_.path() / name).string(); }

  TemporaryFolder folder_;
};

TEST_F(FileWriters, ReportIsWrittenByteForByte) {
  // Non-ASCII text, CRLF, LF and a tab: none of it is converted on the way to disk.
  const std::string contents = "日報\r\nline two\n\tend";
  const auto saved = save_report_file(folder(), "2024-04-05_日報.txt", contents, false);
  ASSERT_TRUE(saved.ok()) << saved.error().text;
  EXPECT_EQ(saved->dump(),
            R"({"status":"saved","path":")" + in_folder("2024-04-05_日報.txt") + "\"}");
  EXPECT_EQ(read_file(in_folder("2024-04-05_日報.txt")), contents);

  // Empty contents still make a file, of size 0.
  ASSERT_TRUE(save_report_file(folder(), "empty.txt", "", false).ok());
  EXPECT_TRUE(std::filesystem::exists(in_folder("empty.txt")));
  EXPECT_EQ(std::filesystem::file_size(in_folder("empty.txt")), 0u);
}

TEST_F(FileWriters, ExistingFileIsKeptUnlessOverwriteIsGiven) {
  write_file(in_folder("r.txt"), "old report");
  const auto kept = save_report_file(folder(), "r.txt", "new", false);
  ASSERT_TRUE(kept.ok());
  EXPECT_EQ(*kept, Json({{"status", "exists"}, {"path", in_folder("r.txt")}}));
  EXPECT_EQ(read_file(in_folder("r.txt")), "old report");

  const auto replaced = save_report_file(folder(), "r.txt", "new", true);
  ASSERT_TRUE(replaced.ok());
  EXPECT_EQ(*replaced, Json({{"status", "saved"}, {"path", in_folder("r.txt")}}));
  EXPECT_EQ(read_file(in_folder("r.txt")), "new");
}

// A folder holding the name counts as existing, so without overwrite it is kept. With overwrite
// the save fails with the path and EISDIR's text.
TEST_F(FileWriters, ExistingFolderCountsAsExistingAndCannotBeOverwritten) {
  std::filesystem::create_directory(in_folder("taken"));
  const auto kept = save_report_file(folder(), "taken", "x", false);
  ASSERT_TRUE(kept.ok());
  EXPECT_EQ((*kept)["status"], "exists");

  const auto overwritten = save_report_file(folder(), "taken", "x", true);
  ASSERT_FALSE(overwritten.ok());
  EXPECT_EQ(overwritten.error().text, in_folder("taken") + ": Is a directory");
}

TEST_F(FileWriters, MissingFolderFailsAndIsNotCreated) {
  const std::string missing = in_folder("missing");
  const auto report = save_report_file(missing, "r.txt", "x", false);
  ASSERT_FALSE(report.ok());
  // The error is the joined path with ENOENT's text; the folder is not made, so the test folder
  // stays empty.
  EXPECT_EQ(report.error().text, missing + "/r.txt: No such file or directory");

  // A well-formed payload, so the missing folder is the only reason to fail.
  const auto shot = save_screenshot_file(missing, "s.png", std::string(PNG_PREFIX) + "iVBORw==");
  ASSERT_FALSE(shot.ok());
  EXPECT_EQ(shot.error().text, missing + "/s.png: No such file or directory");
  EXPECT_TRUE(is_empty_folder(folder()));
}

TEST_F(FileWriters, NameWithNulCharacterIsRefused) {
  // Built with an explicit length so the NUL at index 5 is kept. A path handed to the system would
  // end at it and name "r.txt", and the empty folder shows that neither writer wrote that file.
  const std::string name("r.txt\0.png", 10);
  EXPECT_FALSE(save_report_file(folder(), name, "x", true).ok());
  EXPECT_FALSE(save_screenshot_file(folder(), name, PNG_PREFIX).ok());
  EXPECT_TRUE(is_empty_folder(folder()));
}

struct PathCase {
  const char* name;
  std::string folder_suffix;  // appended to the test folder
  std::string filename;
  std::string expected_suffix;
};

class TargetPaths : public FileWriters, public ::testing::WithParamInterface<PathCase> {};

TEST_P(TargetPaths, JoinFolderAndName) {
  // A single separator joins folder and name whether or not the folder ends with one.
  const std::string expected = folder() + GetParam().expected_suffix;
  const auto report =
      save_report_file(folder() + GetParam().folder_suffix, GetParam().filename, "report", false);
  ASSERT_TRUE(report.ok()) << report.error().text;
  EXPECT_EQ((*report)["path"], expected);
  EXPECT_EQ(read_file(expected), "report");

  const auto shot = save_screenshot_file(folder() + GetParam().folder_suffix, GetParam().filename,
                                         std::string(PNG_PREFIX) + "QUJD");
  ASSERT_TRUE(shot.ok()) << shot.error().text;
  EXPECT_EQ(*shot, Json(expected));
  EXPECT_EQ(read_file(expected), "ABC");
}

INSTANTIATE_TEST_SUITE_P(Cases, TargetPaths,
                         ::testing::Values(PathCase{"PlainFolder", "", "a.txt", "/a.txt"},
                                           PathCase{"TrailingSeparator", "/", "a.txt", "/a.txt"}),
                         [](const auto& test) { return std::string(test.param.name); });

// An absolute name is used as is, and the folder, which does not exist, is ignored.
TEST_F(FileWriters, AbsoluteNameReplacesTheFolder) {
  const auto report = save_report_file("/nonexistent-folder", in_folder("a.txt"), "x", false);
  ASSERT_TRUE(report.ok()) << report.error().text;
  EXPECT_EQ((*report)["path"], in_folder("a.txt"));
}

TEST_F(FileWriters, EmptyFolderGivesTheBareNameForReportsOnly) {
  const auto working_folder = std::filesystem::current_path();
  // The working folder is changed so the bare name lands in the test folder, and it is restored
  // before any ASSERT.
  std::filesystem::current_path(folder_.path());
  const auto report = save_report_file("", "bare.txt", "x", false);
  const auto shot = save_screenshot_file("", "bare.png", PNG_PREFIX);
  std::filesystem::current_path(working_folder);

  ASSERT_TRUE(report.ok()) << report.error().text;
  // The answered path stays relative: the bare name alone.
  EXPECT_EQ((*report)["path"], "bare.txt");
  EXPECT_EQ(read_file(in_folder("bare.txt")), "x");
  ASSERT_FALSE(shot.ok());
  EXPECT_EQ(shot.error().text, "スクショの保存先フォルダが設定されていません");
  EXPECT_FALSE(std::filesystem::exists(in_folder("bare.png")));
}

struct RefusedShot {
  const char* name;
  bool empty_folder;
  std::string data_url;
  std::string error;
};

class ScreenshotChecks : public FileWriters, public ::testing::WithParamInterface<RefusedShot> {};

TEST_P(ScreenshotChecks, RefuseBeforeTouchingAnyFile) {
  const auto shot =
      save_screenshot_file(GetParam().empty_folder ? "" : folder(), "s.png", GetParam().data_url);
  ASSERT_FALSE(shot.ok());
  EXPECT_EQ(shot.error().text, GetParam().error);
  EXPECT_TRUE(is_empty_folder(folder()));
}

// The three messages the screenshot writer answers with: no folder set, input not a PNG data URL,
// and a broken payload.
const std::string NO_FOLDER = "スクショの保存先フォルダが設定されていません";
const std::string NOT_PNG = "スクショが PNG の data URL ではありません";
const std::string BROKEN = "スクショの画像データが壊れています";

// FolderIsTestedFirst also has a broken payload, "QQ=A", yet answers NO_FOLDER, so the folder is
// checked before decoding. The prefix must match exactly, in case and without parameters, and
// input shorter than it is NOT_PNG. Whitespace, URL-safe characters and data after '=' in the
// payload are BROKEN.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenshotChecks,
    ::testing::Values(
        RefusedShot{"FolderIsTestedFirst", true, "data:image/png;base64,QQ=A", NO_FOLDER},
        RefusedShot{"Jpeg", false, "data:image/jpeg;base64,QUJD", NOT_PNG},
        RefusedShot{"UpperCasePrefix", false, "DATA:IMAGE/PNG;BASE64,QUJD", NOT_PNG},
        RefusedShot{"PrefixWithParameter", false, "data:image/png;charset=utf-8;base64,QUJD",
                    NOT_PNG},
        RefusedShot{"ShorterThanPrefix", false, "data:image/png;base64", NOT_PNG},
        RefusedShot{"SpaceInPayload", false, "data:image/png;base64,QU JD", BROKEN},
        RefusedShot{"LineBreakInPayload", false, "data:image/png;base64,QUJD\r\n", BROKEN},
        RefusedShot{"UrlSafeAlphabet", false, "data:image/png;base64,-_-_", BROKEN},
        RefusedShot{"DataAfterEquals", false, "data:image/png;base64,QQ==QQ", BROKEN}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(FileWriters, ScreenshotIsDecodedAndReplacesAnExistingFile) {
  write_file(in_folder("s.png"), "an older and longer screenshot");
  // The older file is longer than the 8 bytes written, so reading back exactly those bytes shows
  // the file was replaced, not overwritten in place.
  const auto shot =
      save_screenshot_file(folder(), "s.png", std::string(PNG_PREFIX) + "iVBORw0KGgo=");
  ASSERT_TRUE(shot.ok()) << shot.error().text;
  EXPECT_EQ(shot->dump(), "\"" + in_folder("s.png") + "\"");
  EXPECT_EQ(read_file(in_folder("s.png")), "\x89PNG\r\n\x1a\n");

  // A bare prefix decodes to nothing and leaves an empty file.
  ASSERT_TRUE(save_screenshot_file(folder(), "s.png", PNG_PREFIX).ok());
  EXPECT_TRUE(read_file(in_folder("s.png")).empty());
}

}  // namespace
