/*
 * Checks how the report and screenshot writers behave when a write cannot finish or the target
 * name is held by something unusual. The FullDisk cases make a small file system and fill it with
 * a filler file. They expect a failed save to leave the old file or none, with no extra name, and
 * the same save to succeed once the filler is removed. The Writes cases use a temporary folder to
 * check that a taken name is kept, that every NoReplaceMove way refuses a taken name, that named
 * pipes at the target do not stall the writers, and how permissions come out.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/command_bodies.hpp"
#include "lib/file_output.hpp"
#include "unit/file_writers/small_file_system.hpp"
#include "unit/settings/test_files.hpp"

namespace {

namespace fs = std::filesystem;
using dorvale::ExistingFile;
using dorvale::move_without_replacing;
using dorvale::NoReplaceMove;
using dorvale::save_report_file;
using dorvale::save_screenshot_file;
using dorvale::write_file_atomically;
using dorvale::WriteOutcome;
using dorvale::platform::Json;
using dorvale::platform::Result;
using dorvale::testing::finishes_within;
using dorvale::testing::names_in;
using dorvale::testing::read_file;
using dorvale::testing::SmallFileSystem;
using dorvale::testing::TemporaryFolder;
using dorvale::testing::write_file;

// The exact prefix the screenshot writer accepts; the base64 payload follows it.
constexpr const char* PNG_PREFIX = "data:image/png;base64,";

/// Grows a file in `folder` until its file system has no room left.
void fill_up(const fs::path& folder) {
  // O_TRUNC makes a leftover filler start empty.
  const int fd = ::open((folder / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // An ASSERT here returns only from fill_up, so the calling test goes on even when the filler
  // could not be opened.
  ASSERT_GE(fd, 0);
  const std::string block(4096, 'f');
  // A short write still counts as progress, so the loop ends only when write returns 0 or fails,
  // which here means the file system is full.
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  ::close(fd);
}

struct FullDiskCase {
  const char* name;
  bool screenshot;
  bool overwrite;  // reports only: screenshots always replace
  bool old_file;
};

class FullDisk : public ::testing::TestWithParam<FullDiskCase> {
 protected:
  void SetUp() override {
    // An empty path means no small file system could be made; the test is skipped with the reason
    // it gives.
    if (disk_.path().empty()) {
      GTEST_SKIP() << "no small file system can be made here to fill up: " << disk_.why_not();
    }
  }

  fs::path target() const { return disk_.path() / "2024-04-05_out"; }

  /// Saves 16 KiB, more than the full disk has room for until the filler goes.
  Result<Json> save() const {
    const std::string folder = disk_.path().string();
    const std::string name = target().filename().string();
    if (GetParam().screenshot) {
      std::string data_url = PNG_PREFIX;
      // 5462 groups of "QUJD" decode to 3 bytes each, 16386 bytes in all, which is 16 KiB plus 2;
      // that is why the size check after the retry adds 2 for screenshots.
      for (int i = 0; i < 5462; ++i) data_url += "QUJD";
      return save_screenshot_file(folder, name, data_url);
    }
    return save_report_file(folder, name, std::string(16 * 1024, 'n'), GetParam().overwrite);
  }

  SmallFileSystem disk_{64 * 1024};
};

TEST_P(FullDisk, FailedWriteLeavesTheOldFileOrNoneAndNoTemporaryFile) {
  // The old file is written before filling up, so it is already in place on the full disk.
  if (GetParam().old_file) write_file(target(), "old content");
  fill_up(disk_.path());
  // Taken after filling, so comparing against it after the failed save shows that no staged or
  // temporary file was left.
  const auto names_before = names_in(disk_.path());

  const auto failed = save();
  ASSERT_FALSE(failed.ok());
  // The error names the target path followed by the system's text for ENOSPC.
  EXPECT_EQ(failed.error().text, target().string() + ": No space left on device");
  EXPECT_EQ(names_in(disk_.path()), names_before);
  if (GetParam().old_file) {
    EXPECT_EQ(read_file(target()), "old content");
  } else {
    EXPECT_FALSE(fs::exists(target()));
  }

  // With room again the same call goes through: the failure left no file that counts as there.
  fs::remove(disk_.path() / "filler");
  const auto retried = save();
  ASSERT_TRUE(retried.ok()) << retried.error().text;
  // Screenshots answer only the path as a JSON string, so the status is checked for reports alone.
  if (!GetParam().screenshot) {
    EXPECT_EQ((*retried)["status"], "saved");
  }
  // Reports hold 16384 bytes and screenshots 16386, as worked out in save.
  EXPECT_EQ(fs::file_size(target()), std::size_t{16 * 1024} + (GetParam().screenshot ? 2 : 0));
}

INSTANTIATE_TEST_SUITE_P(Writers, FullDisk,
                         ::testing::Values(FullDiskCase{"ReportOverOldFile", false, true, true},
                                           FullDiskCase{"NewReport", false, false, false},
                                           FullDiskCase{"NewReportWithOverwrite", false, true,
                                                        false},
                                           FullDiskCase{"ScreenshotOverOldFile", true, false, true},
                                           FullDiskCase{"NewScreenshot", true, false, false}),
                         [](const auto& test) { return std::string(test.param.name); });

class Writes : public ::testing::Test {
 protected:
  fs::path in_folder(const std::string& name) const { return folder_.path() / name; }

  TemporaryFolder folder_;
};

// The name is already taken when write_file_atomically runs with Keep. It answers KeptExisting,
// leaves the content as found and leaves no staged file behind, so the folder holds only r.txt.
TEST_F(Writes, WithoutOverwriteANameTakenAfterTheExistenceTestIsKept) {
  // The writer's move is the last word: whatever has the name by then stays.
  write_file(in_folder("r.txt"), "appeared meanwhile");
  const auto written = write_file_atomically(in_folder("r.txt"), "new", ExistingFile::Keep,
                                             fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(written.ok()) << written.error().text;
  EXPECT_EQ(*written, WriteOutcome::KeptExisting);
  EXPECT_EQ(read_file(in_folder("r.txt")), "appeared meanwhile");
  EXPECT_EQ(names_in(folder_.path()), std::vector<std::string>{"r.txt"});

  // A link to nothing passes the existence test, yet its name is taken all the same.
  fs::create_symlink(in_folder("nowhere"), in_folder("link.txt"));
  const auto report = save_report_file(folder_.path().string(), "link.txt", "new", false);
  ASSERT_TRUE(report.ok()) << report.error().text;
  EXPECT_EQ((*report)["status"], "exists");
  // The link is left as a link rather than replaced by a regular file, and no file named nowhere
  // was created through it.
  EXPECT_TRUE(fs::is_symlink(in_folder("link.txt")));
  EXPECT_EQ(names_in(folder_.path()), (std::vector<std::string>{"link.txt", "r.txt"}));
}

// Each way first meets a taken target and must answer EEXIST with both files untouched. Once the
// target is removed, it must move the content and leave only "target", so no second link or claim
// remains.
TEST(MoveWithoutReplacing, EveryWayKeepsATakenNameAndMovesToAFreeOne) {
  for (const auto way :
       {NoReplaceMove::Rename, NoReplaceMove::HardLink, NoReplaceMove::ClaimName}) {
    SCOPED_TRACE(static_cast<int>(way));
    TemporaryFolder folder;
    const auto from = folder.path() / ".new";
    const auto to = folder.path() / "target";
    write_file(from, "new");
    write_file(to, "taken");
    // Answers are errno values: EEXIST for a taken name, 0 for success.
    EXPECT_EQ(move_without_replacing(from, to, way), EEXIST);
    EXPECT_EQ(read_file(from), "new");
    EXPECT_EQ(read_file(to), "taken");

    fs::remove(to);
    EXPECT_EQ(move_without_replacing(from, to, way), 0);
    EXPECT_EQ(read_file(to), "new");
    EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"target"});
  }
}

// Opening a named pipe for writing blocks until a reader appears, so the three saves must finish
// within one second. Without overwrite a pipe counts as a taken name. With overwrite, and for the
// screenshot, the pipe is replaced, so reading it back gives the new content.
TEST_F(Writes, NamedPipeAtTheTargetDoesNotHoldTheWriters) {
  for (const std::string name : {"r.txt", "s.png"}) {
    ASSERT_EQ(::mkfifo(in_folder(name).c_str(), 0600), 0);
  }
  const std::string folder = folder_.path().string();
  // Assigned from inside the lambda, which captures them by reference.
  Result<Json> kept = Json();
  Result<Json> report = Json();
  Result<Json> shot = Json();
  EXPECT_TRUE(
      finishes_within(std::chrono::seconds(1), {in_folder("r.txt"), in_folder("s.png")}, [&] {
        kept = save_report_file(folder, "r.txt", "report", false);
        report = save_report_file(folder, "r.txt", "report", true);
        shot = save_screenshot_file(folder, "s.png", std::string(PNG_PREFIX) + "QUJD");
      }));
  ASSERT_TRUE(kept.ok() && report.ok() && shot.ok());
  EXPECT_EQ((*kept)["status"], "exists");
  EXPECT_EQ((*report)["status"], "saved");
  EXPECT_EQ(read_file(in_folder("r.txt")), "report");
  EXPECT_EQ(read_file(in_folder("s.png")), "ABC");
}

// With the mask at 022 a newly made file comes out 0644, while a file narrowed to 0600 before
// being replaced stays 0600 afterwards.
TEST_F(Writes, NewFilesFollowTheCreationMaskAndReplacedFilesKeepTheirPermissions) {
  // The mask is restored before any ASSERT, since a failing ASSERT would return early and leave
  // the process-wide mask changed for later tests.
  const mode_t old_mask = ::umask(022);
  const std::string folder = folder_.path().string();
  const bool saved = save_report_file(folder, "r.txt", "report", false).ok() &&
                     save_screenshot_file(folder, "s.png", PNG_PREFIX).ok();
  fs::permissions(in_folder("r.txt"), fs::perms::owner_read | fs::perms::owner_write);
  const bool replaced = save_report_file(folder, "r.txt", "again", true).ok();
  ::umask(old_mask);

  ASSERT_TRUE(saved && replaced);
  EXPECT_EQ(fs::status(in_folder("s.png")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::others_read);
  EXPECT_EQ(fs::status(in_folder("r.txt")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(read_file(in_folder("r.txt")), "again");
}

}  // namespace
