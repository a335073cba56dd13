/*
 * Manages a uniquely named temporary folder for one test. The folder is created on construction,
 * filled with files of chosen contents and mode, and removed with its contents on destruction.
 * read_file and mode_of read back what a test wrote, or what the code under test left there.
 */
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace dorvale::test {

/// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    std::string name = (std::filesystem::temp_directory_path() / "dorvale-plugins-XXXXXX");
    // mkdtemp replaces the XXXXXX in place; without a folder the test cannot go on.
    if (::mkdtemp(name.data()) == nullptr) std::abort();
    path_ = name;
  }
  ~TempFolder() {
    std::error_code ignored;
    // Errors are ignored so that the destructor never throws.
    std::filesystem::remove_all(path_, ignored);
  }
  // Not copyable, so a single object owns and removes the folder.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

  std::filesystem::path write(const std::string& name, const std::string& contents,
                              mode_t mode) const {
    const auto file = path_ / name;
    // The temporary stream is flushed and closed at the end of this statement, before chmod sets
    // the mode.
    std::ofstream(file, std::ios::binary) << contents;
    ::chmod(file.c_str(), mode);
    return file;
  }

  /// The names of the files in the folder.
  std::vector<std::string> names() const {
    std::vector<std::string> names;
    // Names come in the directory iterator's order, which is unspecified.
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

 private:
  std::filesystem::path path_;
};

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

inline mode_t mode_of(const std::filesystem::path& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  // Keeps the permission bits plus the setuid, setgid and sticky bits; a failed stat leaves the
  // zeroed struct, which gives 0.
  return info.st_mode & 07777;
}

}  // namespace dorvale::test
