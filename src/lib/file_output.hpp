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

/// The whole content of the file at `path`.
platform::Result<std::string> read_file(const std::filesystem::path& path);

/// Creates the file at `path`, or replaces its whole old content, with exactly `bytes`. The
/// folder must exist already.
platform::Result<void> write_file(const std::filesystem::path& path, std::string_view bytes);

/// Like `write_file`, but the new content goes to a temporary file in the same folder, is
/// flushed to the disk and then renamed over `path`: at any moment `path` holds either the old
/// or the new content in full.
platform::Result<void> replace_file_atomically(const std::filesystem::path& path,
                                               std::string_view bytes);

}  // namespace dorvale
