#pragma once

#include <filesystem>
#include <string>

#include "lib/app_settings.hpp"
#include "platform/result.hpp"

namespace dorvale {

/// The record stored in the settings file at `path`. Never fails: a file that is missing,
/// unreadable, larger than 16 MiB (refused unread), not UTF-8, not exactly one JSON value or
/// not a valid record gives the defaults in full, and the file is left as it is.
AppSettings read_settings(const std::filesystem::path& path);

/// The settings file's text for `settings`: the ten keys in field order, two-space
/// indentation, least escaping, and no line feed after the closing brace.
std::string settings_file_text(const AppSettings& settings);

/// Replaces the settings file at `path` whole with `settings_file_text(settings)`, readable and
/// writable by its owner only. The old file is swapped for the new one in one step, so an
/// interrupted save leaves either of them. An old file that `read_settings` cannot read (or a
/// named pipe, socket or device in its place) is first moved aside in the same folder, as
/// "settings.json.unreadable-YYYYMMDD-HHMMSS" (local time; "-2", "-3"... added when that name
/// is taken), never replacing anything. Fails with the file-system error's text, the old file
/// then left in place.
platform::Result<void> write_settings(const std::filesystem::path& path,
                                      const AppSettings& settings);

}  // namespace dorvale
