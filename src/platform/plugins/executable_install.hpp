#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "platform/result.hpp"

namespace dorvale::platform::plugins {

/// Puts `contents` in place of the file `target` in one step: the bytes go to a new file in the
/// same folder, which gets the old file's permission bits, is flushed to disk and then renamed
/// over `target`. On failure `target` is left as it was and the new file is removed.
Result<void> replace_file_atomically(const std::filesystem::path& target,
                                     std::span<const std::uint8_t> contents);

}  // namespace dorvale::platform::plugins
