#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>

#include "platform/result.hpp"

namespace dorvale::platform::plugins {

/// Makes a rename in `folder` durable; answers the system's error text on failure.
using FolderFlush = std::function<Result<void>(const std::filesystem::path& folder)>;

/// Flushes the folder itself to disk (fsync of the folder).
Result<void> flush_folder(const std::filesystem::path& folder);

/// Puts `contents` in place of the file `target` in one step: the bytes go to a new file in the
/// same folder, which gets the old file's permission bits, is flushed to disk and then renamed
/// over `target`. On failure `target` is left as it was and the new file is removed.
///
/// Once the rename is done the new file is in place, and that is the answer: the folder flush
/// that follows only makes the rename durable, so a failure of it is written to the error stream
/// instead of being answered as a failed installation.
Result<void> replace_file_atomically(const std::filesystem::path& target,
                                     std::span<const std::uint8_t> contents,
                                     const FolderFlush& flush = flush_folder);

}  // namespace dorvale::platform::plugins
