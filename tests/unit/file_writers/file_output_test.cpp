/*
 * Tests the file helpers the writers build on. read_file takes a byte limit: a file whose size
 * already exceeds it is refused from the size alone, and a file that reports size 0 is read only
 * up to the limit. move_to_free_name renames a file within its folder to the first free name of
 * base, base-2, base-3 and so on. write_file_atomically with FileMode::Exact gives the file
 * exactly the requested permissions, and its before-move step runs while the new content is staged
 * and can stop the write.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "lib/file_output.hpp"
#include "unit/settings/test_files.hpp"

namespace {

namespace fs = std::filesystem;
using dorvale::ExistingFile;
using dorvale::FileMode;
using dorvale::move_to_free_name;
using dorvale::read_file;
using dorvale::write_file_atomically;
using dorvale::platform::Error;
using dorvale::platform::Result;
using dorvale::testing::bytes_read_so_far;
using dorvale::testing::names_in;
using dorvale::testing::TemporaryFolder;
using dorvale::testing::write_file;

constexpr auto OWNER_ONLY = fs::perms::owner_read | fs::perms::owner_write;

/// Makes `path` a file of `size` bytes: `size` copies of 'x', or a hole when sparse.
void make_file(const fs::path& path, std::uintmax_t size, bool sparse) {
  if (!sparse) {
    write_file(path, std::string(static_cast<std::size_t>(size), 'x'));
    return;
  }
  // The sparse form only sets the size with ftruncate, so a 2 GiB file needs no data written.
  // ASSERT failures return from this helper only.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
  ::close(fd);
}

struct SizeCase {
  const char* name;
  std::uintmax_t size;
  bool sparse;
  std::size_t limit;
  bool too_large;
};

class ReadFileLimit : public ::testing::TestWithParam<SizeCase> {
 protected:
  TemporaryFolder folder_;
};

TEST_P(ReadFileLimit, RefusesAFileLargerThanTheLimitUnread) {
  const auto path = folder_.path() / "f";
  make_file(path, GetParam().size, GetParam().sparse);
  // The counter is optional; when it cannot be had, the check on bytes read is skipped.
  const auto read_before = bytes_read_so_far();
  const auto read = read_file(path, GetParam().limit);
  const auto read_after = bytes_read_so_far();
  if (GetParam().too_large) {
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().text, path.string() + ": File too large");
    // The size alone refuses it: next to nothing is read (the count includes reading the
    // count itself).
    if (read_before && read_after) {
      EXPECT_LT(*read_after - *read_before, 4096u);
    }
  } else {
    ASSERT_TRUE(read.ok()) << read.error().text;
    EXPECT_EQ(read->size(), GetParam().size);
  }
}

// The limit is inclusive: 0 bytes under a limit of 0 and 100'000 under 100'000 are read, while
// 100'001 is refused. std::uintmax_t{2} << 30 is 2147483648, built in a wide type so the shift
// does not overflow int; 16 << 20 is a 16 MiB limit.
INSTANTIATE_TEST_SUITE_P(Sizes, ReadFileLimit,
                         ::testing::Values(SizeCase{"EmptyWithNoRoom", 0, false, 0, false},
                                           SizeCase{"AtTheLimit", 100'000, false, 100'000, false},
                                           SizeCase{"OneByteOver", 100'001, false, 100'000, true},
                                           SizeCase{"SparseTwoGiB", std::uintmax_t{2} << 30, true,
                                                    16 << 20, true}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(ReadFile, FileThatDoesNotTellItsSizeIsReadOnlyUpToTheLimit) {
  // Files of the process file system tell a size of 0 and hold more.
  const fs::path status = "/proc/self/status";
  struct stat info {};
  // Skipped where stat fails or the file reports a nonzero size, since the case needs a reported
  // size of 0.
  if (::stat(status.c_str(), &info) != 0 || info.st_size != 0) {
    GTEST_SKIP() << status << " is not a regular file that hides its size here";
  }
  const auto whole = read_file(status);
  ASSERT_TRUE(whole.ok()) << whole.error().text;
  // Longer than 64 bytes, so the 64-byte limit below must cut it short.
  ASSERT_GT(whole->size(), 64u);
  // The 4096 bytes of headroom let the read pass even if the content grew a little since the first
  // read.
  EXPECT_TRUE(read_file(status, whole->size() + 4096).ok());
  const auto cut = read_file(status, 64);
  ASSERT_FALSE(cut.ok());
  EXPECT_EQ(cut.error().text, status.string() + ": File too large");
}

// taken is made before the move; expected is the name the file must end up under, in the same
// folder.
struct FreeNameCase {
  const char* name;
  std::vector<std::string> taken;
  std::string expected;
};

class MoveToFreeName : public ::testing::TestWithParam<FreeNameCase> {
 protected:
  TemporaryFolder folder_;
};

TEST_P(MoveToFreeName, TakesTheFirstFreeNameAndKeepsTheTakenOnes) {
  const auto from = folder_.path() / "settings.json";
  write_file(from, "old");
  // A name that ends with a slash is taken by a folder.
  for (const auto& name : GetParam().taken) {
    if (name.ends_with('/')) {
      fs::create_directory(folder_.path() / name);
    } else {
      write_file(folder_.path() / name, "taken " + name);
    }
  }

  // The second argument is the base name; the file stays in the folder of from.
  const auto moved = move_to_free_name(from, "kept");
  ASSERT_TRUE(moved.ok()) << moved.error().text;
  EXPECT_EQ(*moved, folder_.path() / GetParam().expected);
  EXPECT_EQ(dorvale::testing::read_file(*moved), "old");
  EXPECT_FALSE(fs::exists(from));
  // Every taken name is left as it was: files keep their content and folders stay empty, so
  // nothing was moved into or over them.
  for (const auto& name : GetParam().taken) {
    if (name.ends_with('/')) {
      EXPECT_TRUE(fs::is_empty(folder_.path() / name));
    } else {
      EXPECT_EQ(dorvale::testing::read_file(folder_.path() / name), "taken " + name);
    }
  }
}

// Names are tried in order with no "kept-1": a free "kept" wins even when "kept-2" is taken, and a
// folder named "kept" takes the name just as a file does.
INSTANTIATE_TEST_SUITE_P(Names, MoveToFreeName,
                         ::testing::Values(FreeNameCase{"NameFree", {}, "kept"},
                                           FreeNameCase{"NameTaken", {"kept"}, "kept-2"},
                                           FreeNameCase{
                                               "NameAndSecondTaken", {"kept", "kept-2"}, "kept-3"},
                                           FreeNameCase{"OnlySecondTaken", {"kept-2"}, "kept"},
                                           FreeNameCase{"FolderHasTheName", {"kept/"}, "kept-2"}),
                         [](const auto& test) { return std::string(test.param.name); });

// 300 bytes is longer than a single name may be on common file systems, so the move fails with
// ENAMETOOLONG. The error names the source path, and the source stays put with nothing else
// created.
TEST(MoveToFreeNameFailure, NameTooLongLeavesTheFileAndAnswersTheError) {
  TemporaryFolder folder;
  const auto from = folder.path() / "settings.json";
  write_file(from, "old");
  const auto moved = move_to_free_name(from, std::string(300, 'k'));
  ASSERT_FALSE(moved.ok());
  EXPECT_EQ(moved.error().text, from.string() + ": File name too long");
  EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"settings.json"});
}

struct ModeCase {
  const char* name;
  std::optional<fs::perms> old_mode;  // nothing: no old file
  mode_t creation_mask;
};

class ExactMode : public ::testing::TestWithParam<ModeCase> {
 protected:
  TemporaryFolder folder_;
};

TEST_P(ExactMode, FileGetsExactlyTheGivenPermissions) {
  const auto path = folder_.path() / "f";
  if (GetParam().old_mode) {
    write_file(path, "old");
    fs::permissions(path, *GetParam().old_mode);
  }
  // The mask is restored before the ASSERT, so a failure cannot leave it changed.
  const mode_t old_mask = ::umask(GetParam().creation_mask);
  const auto written =
      write_file_atomically(path, "new", ExistingFile::Replace, OWNER_ONLY, FileMode::Exact);
  ::umask(old_mask);
  ASSERT_TRUE(written.ok()) << written.error().text;
  EXPECT_EQ(fs::status(path).permissions(), OWNER_ONLY);
  EXPECT_EQ(dorvale::testing::read_file(path), "new");
}

// Every row ends at 0600. Mask 0277 would strip the owner's write from a plain new file, old files
// at 0644 and 0755 lose their extra bits, and an old file with no permissions gains them, so
// neither the mask nor the old mode shapes the result.
INSTANTIATE_TEST_SUITE_P(Modes, ExactMode,
                         ::testing::Values(ModeCase{"NewFile", std::nullopt, 022},
                                           ModeCase{"NewFileUnderAMaskThatTakesTheOwnersWrite",
                                                    std::nullopt, 0277},
                                           ModeCase{"OverEveryoneReadable", fs::perms(0644), 022},
                                           ModeCase{"OverNoPermissions", fs::perms::none, 022},
                                           ModeCase{"OverExecutable", fs::perms(0755), 077}),
                         [](const auto& test) { return std::string(test.param.name); });

// The step sees two names in the folder while the target still reads "old". The new content is
// therefore staged under another name and moved into place only after the step, and afterwards
// only "f" remains.
TEST(BeforeMove, RunsWithTheNewContentStagedAndTheOldFileInPlace) {
  TemporaryFolder folder;
  const auto path = folder.path() / "f";
  write_file(path, "old");
  std::vector<std::string> seen_names;
  std::string seen_content;
  const auto written = write_file_atomically(path, "new", ExistingFile::Replace, OWNER_ONLY,
                                             FileMode::Exact, [&]() -> Result<void> {
                                               seen_names = names_in(folder.path());
                                               seen_content = dorvale::testing::read_file(path);
                                               return dorvale::platform::success();
                                             });
  ASSERT_TRUE(written.ok()) << written.error().text;
  ASSERT_EQ(seen_names.size(), 2u);  // the old file and the staged one
  EXPECT_EQ(seen_content, "old");
  EXPECT_EQ(dorvale::testing::read_file(path), "new");
  EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"f"});
}

// The step's error is answered unchanged, the old content stays and the staged file is gone.
TEST(BeforeMove, FailureStopsTheWriteAndLeavesTheOldFileAlone) {
  TemporaryFolder folder;
  const auto path = folder.path() / "f";
  write_file(path, "old");
  const auto written =
      write_file_atomically(path, "new", ExistingFile::Replace, OWNER_ONLY, FileMode::Exact,
                            []() -> Result<void> { return Error{"step failed"}; });
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error().text, "step failed");
  EXPECT_EQ(dorvale::testing::read_file(path), "old");
  EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"f"});
}

}  // namespace
