#include "lib/file_output.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

namespace dorvale {
namespace {

using platform::Error;
using platform::Result;

constexpr std::string_view NUL_IN_PATH = "file path contains a NUL character";

Error os_error(const std::filesystem::path& path, int error_number) {
  return Error{path.string() + ": " + std::system_category().message(error_number)};
}

bool has_nul(const std::filesystem::path& path) {
  return path.native().find('\0') != std::string::npos;
}

/// An open file descriptor, closed when it goes out of scope.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

  /// Closes now and reports the errno of a failed close, or 0.
  int close() {
    const int fd = std::exchange(fd_, -1);
    return ::close(fd) == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

/// Writes all of `bytes`; 0 or the errno of the failed write.
int write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

/// A temporary file that is removed again unless it was moved into place.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::filesystem::path path) : path_(std::move(path)) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (!kept_) ::unlink(path_.c_str());
  }

  const std::filesystem::path& path() const { return path_; }
  void keep() { kept_ = true; }

 private:
  std::filesystem::path path_;
  bool kept_ = false;
};

}  // namespace

bool path_exists(const std::filesystem::path& path) {
  if (has_nul(path)) return false;
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

Result<std::string> read_file(const std::filesystem::path& path) {
  if (has_nul(path)) return Error{std::string(NUL_IN_PATH)};
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) return os_error(path, errno);
  std::string bytes;
  char buffer[16384];
  for (;;) {
    const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
    if (count < 0) {
      if (errno == EINTR) continue;
      return os_error(path, errno);
    }
    if (count == 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
}

Result<void> write_file(const std::filesystem::path& path, std::string_view bytes) {
  if (has_nul(path)) return Error{std::string(NUL_IN_PATH)};
  FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!file.valid()) return os_error(path, errno);
  if (const int error = write_all(file.get(), bytes); error != 0) return os_error(path, error);
  if (const int error = file.close(); error != 0) return os_error(path, error);
  return platform::success();
}

Result<void> replace_file_atomically(const std::filesystem::path& path, std::string_view bytes) {
  if (has_nul(path)) return Error{std::string(NUL_IN_PATH)};
  const std::filesystem::path folder = path.parent_path();

  std::string name_template = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
  FileDescriptor file(::mkostemp(name_template.data(), O_CLOEXEC));
  if (!file.valid()) return os_error(path, errno);
  TemporaryFile temporary{std::filesystem::path(name_template)};

  if (const int error = write_all(file.get(), bytes); error != 0) return os_error(path, error);
  if (::fsync(file.get()) != 0) return os_error(path, errno);
  if (const int error = file.close(); error != 0) return os_error(path, error);
  if (::rename(temporary.path().c_str(), path.c_str()) != 0) return os_error(path, errno);
  temporary.keep();

  // Make the rename itself durable. The new content is in place whatever this answers, so a
  // failure here is no failure of the save.
  FileDescriptor folder_handle(
      ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder_handle.valid()) (void)::fsync(folder_handle.get());
  return platform::success();
}

}  // namespace dorvale
