/*
 * Checks replace_file_atomically, which puts new bytes in the place of an existing regular file,
 * keeps its permission bits, leaves no other file in the folder and then flushes the folder
 * through a function that can be passed in. The tests show the old file is replaced rather than
 * overwritten, that a missing or non-regular target fails before anything is written, and that a
 * failed folder flush still counts as success with a warning on standard error.
 */
#include "platform/plugins/executable_install.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "unit/plugins/temp_folder.hpp"

using dorvale::platform::Error;
using dorvale::platform::Result;
using dorvale::platform::plugins::flush_folder;
using dorvale::platform::plugins::replace_file_atomically;
using dorvale::test::mode_of;
using dorvale::test::read_file;
using dorvale::test::TempFolder;

namespace {

std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

TEST(ReplaceFileAtomically, PutsTheNewContentsInPlaceWithTheOldPermissions) {
  // Several modes, so a preserved mode is not just a default that happens to match.
  for (const mode_t mode : {mode_t{0755}, mode_t{0700}, mode_t{0750}}) {
    SCOPED_TRACE(mode);
    TempFolder folder;
    const auto target = folder.write("dorvale", "old executable", mode);

    ASSERT_TRUE(replace_file_atomically(target, bytes_of("new executable, longer than before")));

    EXPECT_EQ(read_file(target), "new executable, longer than before");
    EXPECT_EQ(mode_of(target), mode);
    // No temporary file is left beside the target.
    EXPECT_EQ(folder.names(), std::vector<std::string>{"dorvale"});
  }
}

TEST(ReplaceFileAtomically, ReplacesTheFileInsteadOfWritingIntoIt) {
  // A running executable must not change under the process that runs it: whoever has the old
  // file open keeps reading the old bytes.
  TempFolder folder;
  const auto target = folder.write("dorvale", "old executable", 0755);
  // Opened before the replacement; reading it afterwards tells a replaced file from one written in
  // place.
  const int old_file = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(old_file, 0);

  ASSERT_TRUE(replace_file_atomically(target, bytes_of("new")));

  char buffer[64] = {};
  // Reads from offset 0 of the old descriptor, which still sees the old bytes only if the target
  // got a new file.
  const ssize_t length = ::pread(old_file, buffer, sizeof buffer, 0);
  ::close(old_file);
  EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(length)), "old executable");
  EXPECT_EQ(read_file(target), "new");
}

TEST(ReplaceFileAtomically, FailsWithoutTouchingAnythingWhenThereIsNoFileToReplace) {
  TempFolder folder;
  // A folder under the target's name, for the not-a-regular-file case; it is also why names() must
  // stay exactly {"dorvale"}.
  std::filesystem::create_directory(folder.path() / "dorvale");
  struct Case {
    std::filesystem::path target;
    std::string expected_error;
  };
  const std::vector<Case> cases = {
      {folder.path() / "missing", "cannot install the update: cannot read " +
                                      (folder.path() / "missing").string() +
                                      ": No such file or directory"},
      {folder.path() / "dorvale",
       "cannot install the update: " + (folder.path() / "dorvale").string() +
           " is not a regular file"},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.target);
    auto installed = replace_file_atomically(test_case.target, bytes_of("new"));
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error().text, test_case.expected_error);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"dorvale"});
  }
}

TEST(ReplaceFileAtomically, AnswersSuccessOnceTheFileIsInPlaceEvenWhenTheFolderFlushFails) {
  TempFolder folder;
  const auto target = folder.write("dorvale", "old executable", 0755);
  std::filesystem::path flushed;
  // Records the folder it was asked to flush and always fails.
  const auto failing_flush = [&flushed](const std::filesystem::path& path) -> Result<void> {
    flushed = path;
    return Error{"Input/output error"};
  };

  testing::internal::CaptureStderr();
  auto installed = replace_file_atomically(target, bytes_of("new executable"), failing_flush);
  const std::string error_stream = testing::internal::GetCapturedStderr();

  ASSERT_TRUE(installed) << installed.error().text;
  // The folder flushed is the one that holds the target.
  EXPECT_EQ(flushed, folder.path());
  EXPECT_EQ(read_file(target), "new executable");
  EXPECT_EQ(mode_of(target), 0755u);
  EXPECT_EQ(folder.names(), std::vector<std::string>{"dorvale"});
  EXPECT_EQ(error_stream, "the update is installed, but the folder " + folder.path().string() +
                              " could not be flushed: Input/output error\n");
}

TEST(ReplaceFileAtomically, TheFolderIsFlushedAfterTheRename) {
  TempFolder folder;
  const auto target = folder.write("dorvale", "old executable", 0755);
  std::string seen_at_flush;
  auto installed = replace_file_atomically(target, bytes_of("new executable"),
                                           [&](const std::filesystem::path& path) -> Result<void> {
                                             // Reads the target from inside the flush: seeing the
                                             // new bytes proves the rename came first; then
                                             // flushes for real.
                                             seen_at_flush = read_file(target);
                                             return flush_folder(path);
                                           });
  ASSERT_TRUE(installed) << installed.error().text;
  EXPECT_EQ(seen_at_flush, "new executable");
}

}  // namespace
