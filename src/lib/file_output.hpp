#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/result.hpp"

// Reading and writing whole files. Failures carry the file-system error's text with the path.
namespace dorvale {

/// Whether `path` exists: its metadata can be read, links followed. A file and a folder both
/// count; a failure of the query counts as not existing.
bool path_exists(const std::filesystem::path& path);

/// The whole content of the regular file at `path`. Anything else there (a folder, a named pipe,
/// a device) is a failure, found without waiting for a writer or a device.
platform::Result<std::string> read_file(const std::filesystem::path& path);

/// What a write does when the target name is taken by the time the file is moved there.
enum class ExistingFile { Replace, Keep };

/// What a write did.
enum class WriteOutcome { Written, KeptExisting };

/// Writes the file at `path` with exactly `bytes`. The bytes go to a temporary file in the same
/// folder, which is flushed to the disk and then moved to `path`: at any moment `path` holds its
/// old content or the new one in full, and a write that fails leaves no temporary file. With
/// `ExistingFile::Keep` the move never replaces whatever has the name by then, however late it
/// came: the answer is then `KeptExisting` and nothing is written. A new file gets `permissions`
/// less the process's file-creation mask; a regular file that is replaced keeps its own. The
/// folder must exist already.
platform::Result<WriteOutcome> write_file_atomically(const std::filesystem::path& path,
                                                     std::string_view bytes, ExistingFile existing,
                                                     std::filesystem::perms permissions);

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

}  // namespace dorvale
