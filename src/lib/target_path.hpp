#pragma once

#include <filesystem>
#include <string>

namespace dorvale {

/// The output folder joined with a file name by the platform's path rules: an empty folder
/// gives the file name alone, a trailing separator adds none, and an absolute file name
/// replaces the folder.
inline std::filesystem::path target_path(const std::string& folder, const std::string& filename) {
  return std::filesystem::path(folder) / filename;
}

}  // namespace dorvale
