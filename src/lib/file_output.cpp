#include "lib/file_output.hpp"

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <random>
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

/// A new file beside a target, named after it (".name.XXXXXX"), and removed again unless it
/// was moved into place.
class TemporaryFile {
 public:
  TemporaryFile(const std::filesystem::path& target, mode_t mode) {
    constexpr std::string_view LETTERS =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr std::size_t SUFFIX_LENGTH = 6;
    // Room for the leading dot, the dot before the suffix and the suffix.
    const std::string name = target.filename().string().substr(0, NAME_MAX - SUFFIX_LENGTH - 2);
    std::random_device random;
    std::uniform_int_distribution<std::size_t> pick(0, LETTERS.size() - 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string suffix;
      for (std::size_t i = 0; i < SUFFIX_LENGTH; ++i) suffix += LETTERS[pick(random)];
      path_ = target.parent_path() / ("." + name + "." + suffix);
      fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
      if (fd_ >= 0 || errno != EEXIST) break;
    }
    if (fd_ < 0) error_ = errno;
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (error_ == 0 && !moved_) ::unlink(path_.c_str());
  }

  /// 0 when the file was created, else the errno of the failure.
  int error() const { return error_; }
  int fd() const { return fd_; }
  const std::filesystem::path& path() const { return path_; }

  /// Closes the file; 0 or the errno of a failed close.
  int close() {
    const int fd = std::exchange(fd_, -1);
    return ::close(fd) == 0 ? 0 : errno;
  }

  /// The file has another name now: nothing is left to remove.
  void moved() { moved_ = true; }

 private:
  std::filesystem::path path_;
  int fd_ = -1;
  int error_ = 0;
  bool moved_ = false;
};

/// Whether a failed move says that the file system cannot move that way at all.
bool way_unsupported(int error_number) {
  return error_number == EINVAL || error_number == ENOSYS || error_number == EOPNOTSUPP ||
         error_number == EPERM;
}

int move_by_rename(const std::filesystem::path& from, const std::filesystem::path& to) {
  return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0 ? 0
                                                                                          : errno;
}

int move_by_hard_link(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

int move_by_claiming_the_name(const std::filesystem::path& from, const std::filesystem::path& to) {
  FileDescriptor claim(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!claim.valid()) return errno;
  claim.close();
  if (::rename(from.c_str(), to.c_str()) != 0) {
    const int error = errno;
    ::unlink(to.c_str());
    return error;
  }
  return 0;
}

/// Flushes the folder's entries to the disk, so that a finished move survives a crash. The file
/// is in place whatever this answers, so a failure is no failure of the write.
void sync_folder(const std::filesystem::path& folder) {
  FileDescriptor handle(
      ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (handle.valid()) (void)::fsync(handle.get());
}

}  // namespace

bool path_exists(const std::filesystem::path& path) {
  if (has_nul(path)) return false;
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

Result<std::string> read_file(const std::filesystem::path& path, std::size_t max_bytes) {
  if (has_nul(path)) return Error{std::string(NUL_IN_PATH)};
  // Opening a named pipe without O_NONBLOCK would wait for a writer.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file.valid()) return os_error(path, errno);
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return os_error(path, errno);
  if (!S_ISREG(info.st_mode)) {
    return os_error(path, S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
  }
  if (static_cast<std::uintmax_t>(info.st_size) > max_bytes) return os_error(path, EFBIG);
  std::string bytes;
  char buffer[16384];
  for (;;) {
    // One byte past the limit is enough to tell that the file is too large.
    const std::size_t room = max_bytes - bytes.size();
    const std::size_t wanted = room < sizeof buffer ? room + 1 : sizeof buffer;
    const ssize_t count = ::read(file.get(), buffer, wanted);
    if (count < 0) {
      if (errno == EINTR) continue;
      return os_error(path, errno);
    }
    if (count == 0) return bytes;
    if (static_cast<std::size_t>(count) > room) return os_error(path, EFBIG);
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
}

int move_without_replacing(const std::filesystem::path& from, const std::filesystem::path& to,
                           NoReplaceMove first) {
  int error = EINVAL;
  if (first == NoReplaceMove::Rename) {
    error = move_by_rename(from, to);
    if (!way_unsupported(error)) return error;
  }
  if (first != NoReplaceMove::ClaimName) {
    error = move_by_hard_link(from, to);
    if (!way_unsupported(error)) return error;
  }
  return move_by_claiming_the_name(from, to);
}

Result<std::filesystem::path> move_to_free_name(const std::filesystem::path& from,
                                                const std::string& name) {
  if (has_nul(from) || name.find('\0') != std::string::npos) {
    return Error{std::string(NUL_IN_PATH)};
  }
  constexpr int MOST_NAMES_TRIED = 100;
  for (int number = 1; number <= MOST_NAMES_TRIED; ++number) {
    const auto to = from.parent_path() / (number == 1 ? name : name + "-" + std::to_string(number));
    const int error = move_without_replacing(from, to);
    if (error == 0) return to;
    if (error != EEXIST) return os_error(from, error);
  }
  return os_error(from, EEXIST);
}

Result<WriteOutcome> write_file_atomically(const std::filesystem::path& path,
                                           std::string_view bytes, ExistingFile existing,
                                           std::filesystem::perms permissions, FileMode mode,
                                           const BeforeMove& before_move) {
  if (has_nul(path)) return Error{std::string(NUL_IN_PATH)};
  const auto mode_bits = static_cast<mode_t>(permissions);
  TemporaryFile temporary(path, mode_bits);
  if (temporary.error() != 0) return os_error(path, temporary.error());
  if (mode == FileMode::Exact) {
    if (::fchmod(temporary.fd(), mode_bits) != 0) return os_error(path, errno);
  } else if (struct stat old{}; ::lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    // A file that is replaced keeps its permissions, as it did when written in place.
    (void)::fchmod(temporary.fd(), old.st_mode & 07777);
  }
  if (const int error = write_all(temporary.fd(), bytes); error != 0) {
    return os_error(path, error);
  }
  if (::fsync(temporary.fd()) != 0) return os_error(path, errno);
  if (const int error = temporary.close(); error != 0) return os_error(path, error);
  if (before_move) {
    if (auto ready = before_move(); !ready) return ready.error();
  }

  if (existing == ExistingFile::Replace) {
    if (::rename(temporary.path().c_str(), path.c_str()) != 0) return os_error(path, errno);
  } else if (const int error = move_without_replacing(temporary.path(), path); error != 0) {
    if (error == EEXIST) return WriteOutcome::KeptExisting;
    return os_error(path, error);
  }
  temporary.moved();
  sync_folder(path.parent_path());
  return WriteOutcome::Written;
}

}  // namespace dorvale
