/*
 * Creates a uniquely named folder under the system temporary folder with mkdtemp, and removes it
 * recursively when its single owner is destroyed. Moves transfer the path and leave the source
 * empty, and an empty path marks a TempDir that owns nothing.
 */
#include "integration/support/temp_dir.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace dorvale::test_support {

platform::Result<TempDir> TempDir::create(std::string_view prefix) {
  std::error_code error;
  const std::filesystem::path base = std::filesystem::temp_directory_path(error);
  if (error) return platform::Error{"no temporary folder: " + error.message()};
  // mkdtemp replaces the trailing XXXXXX in place, so it needs a writable, NUL-terminated copy of
  // the pattern.
  std::string pattern = (base / (std::string(prefix) + "XXXXXX")).string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr) {
    return platform::Error{"cannot create a folder like " + pattern + ": " + std::strerror(errno)};
  }
  return TempDir(std::filesystem::path(buffer.data()));
}

// The moved-from object's path is emptied, so its destructor removes nothing.
TempDir::TempDir(TempDir&& other) noexcept : path_(std::exchange(other.path_, {})) {}

TempDir& TempDir::operator=(TempDir&& other) noexcept {
  if (this != &other) {
    // The folder this object already owns is removed before it takes over the other one.
    remove();
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

TempDir::~TempDir() { remove(); }

void TempDir::remove() {
  if (path_.empty()) return;
  std::error_code ignored;  // a leftover temporary folder is no test failure
  // Errors are swallowed, and the path is cleared either way so removal runs at most once.
  std::filesystem::remove_all(path_, ignored);
  path_.clear();
}

}  // namespace dorvale::test_support
