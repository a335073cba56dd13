#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

#include "platform/result.hpp"

// Reading and writing whole files. Failures carry the file-system error's text with the path.
namespace dorvale {

/// Whether `path` exists: its metadata can be read, links followed. A file and a folder both
/// count; a failure of the query counts as not existing.
bool path_exists(const std::filesystem::path& path);

/// The whole content of the regular file at `path`. Anything else there (a folder, a named pipe,
/// a device) is a failure, found without waiting for a writer or a device. A file of more than
/// `max_bytes` bytes is a failure ("File too large"): one that says so is refused before any of
/// it is read, and one that grows while it is read (or does not tell its size) is read no
/// further than one byte past the limit.
platform::Result<std::string> read_file(
    const std::filesystem::path& path,
    std::size_t max_bytes = std::numeric_limits<std::size_t>::max());

/// What a write does when the target name is taken by the time the file is moved there.
enum class ExistingFile { Replace, Keep };

/// What a write did.
enum class WriteOutcome { Written, KeptExisting };

/// Which permissions a written file gets.
enum class FileMode {
  KeepReplaced,  // the given ones less the process's file-creation mask for a new file; a
                 // regular file that is replaced keeps its own
  Exact,         // exactly the given ones, whatever the mask and whatever the old file had
};

/// A step that runs once the new content is on the disk in full, just before it takes the
/// file's name. A failure stops the write there with its error.
using BeforeMove = std::function<platform::Result<void>()>;

/// Writes the file at `path` with exactly `bytes`. The bytes go to a temporary file in the same
/// folder, which is flushed to the disk and then moved to `path`: at any moment `path` holds its
/// old content or the new one in full, and a write that fails leaves no temporary file. With
/// `ExistingFile::Keep` the move never replaces whatever has the name by then, however late it
/// came: the answer is then `KeptExisting` and nothing is written. The file gets `permissions` as
/// `mode` says. `before_move`, when given, runs between the flush and the move; when it fails,
/// `path` is left as it is then and no temporary file stays. The folder must exist already.
platform::Result<WriteOutcome> write_file_atomically(const std::filesystem::path& path,
                                                     std::string_view bytes, ExistingFile existing,
                                                     std::filesystem::perms permissions,
                                                     FileMode mode = FileMode::KeepReplaced,
                                                     const BeforeMove& before_move = {});

/// The ways of moving a file to a name without replacing what has that name, in order of
/// preference; each later way serves the file systems that refuse the ones before it.
enum class NoReplaceMove {
  Rename,     // a rename that the kernel refuses when the name is taken
  HardLink,   // a second name for the file, then the first one removed
  ClaimName,  // the name taken by creating an empty file there, then replaced by a rename
};

/// Moves the file `from` to `to`, a name in the same folder, trying the ways from `first` on.
/// 0 when moved (`from` is gone), EEXIST when `to` is taken (both stay as they are), otherwise
/// the errno of the failure (`from` stays).
int move_without_replacing(const std::filesystem::path& from, const std::filesystem::path& to,
                           NoReplaceMove first = NoReplaceMove::Rename);

/// Moves the file `from` into its own folder under `name`, or under `name-2`, `name-3` and so on
/// when that is taken, never replacing anything. The path it has now, or the file-system error
/// (`from` then stays where it is).
platform::Result<std::filesystem::path> move_to_free_name(const std::filesystem::path& from,
                                                          const std::string& name);

}  // namespace dorvale
