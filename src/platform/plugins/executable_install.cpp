/*
 * Installs new bytes over an existing regular file by writing them to a hidden temporary file
 * beside it and renaming that over the target. A TemporaryFile guard unlinks the temporary on
 * every early return, until keep() is called once the rename has succeeded. write_all loops over
 * partial writes and retries on EINTR. flush_folder fsyncs the folder to make the rename durable,
 * and replace_file_atomically takes it as a FolderFlush; a failure there comes after the file is
 * already in place, so it is only printed.
 */
#include "platform/plugins/executable_install.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "platform/plugins/unique_fd.hpp"

namespace dorvale::platform::plugins {
namespace {

/// A file that is removed when dropped, unless it has been kept.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::filesystem::path path) : path_(std::move(path)) {}
  ~TemporaryFile() {
    if (!kept_) ::unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  const std::filesystem::path& path() const { return path_; }
  void keep() { kept_ = true; }

 private:
  std::filesystem::path path_;
  bool kept_ = false;
};

Error failure(const std::string& what, const std::filesystem::path& path, int error_number) {
  return Error{"cannot install the update: " + what + " " + path.string() + ": " +
               std::strerror(error_number)};
}

Result<void> write_all(int fd, std::span<const std::uint8_t> contents) {
  while (!contents.empty()) {
    const ssize_t written = ::write(fd, contents.data(), contents.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return Error{std::strerror(errno)};
    }
    // A short write leaves the rest in `contents`: of 10 bytes with 4 written, the next pass
    // writes the last 6.
    contents = contents.subspan(static_cast<std::size_t>(written));
  }
  return success();
}

}  // namespace

Result<void> flush_folder(const std::filesystem::path& folder) {
  UniqueFd directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!directory.valid() || ::fsync(directory.get()) != 0) return Error{std::strerror(errno)};
  return success();
}

Result<void> replace_file_atomically(const std::filesystem::path& target,
                                     std::span<const std::uint8_t> contents,
                                     const FolderFlush& flush) {
  struct stat old_file {};
  if (::stat(target.c_str(), &old_file) != 0) return failure("cannot read", target, errno);
  if (!S_ISREG(old_file.st_mode)) {
    return Error{"cannot install the update: " + target.string() + " is not a regular file"};
  }

  // The temporary is created in the target's own folder so the rename stays within one file
  // system; a bare name such as "app" has no parent, so "." is used.
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  // mkostemp replaces the trailing six X's in place, so for "/opt/app" the name becomes
  // "/opt/.app.update-" plus six unique characters.
  std::string name_template = folder / ("." + target.filename().string() + ".update-XXXXXX");
  UniqueFd file(::mkostemp(name_template.data(), O_CLOEXEC));
  if (!file.valid()) return failure("cannot create a file in", folder, errno);
  TemporaryFile temporary(name_template);

  if (auto written = write_all(file.get(), contents); !written) {
    return Error{"cannot install the update: cannot write " + temporary.path().string() + ": " +
                 written.error().text};
  }
  // Only the permission bits (mode, setuid, setgid, sticky) are copied, not the file-type bits of
  // st_mode.
  if (::fchmod(file.get(), old_file.st_mode & 07777) != 0) {
    return failure("cannot set the permissions of", temporary.path(), errno);
  }
  if (::fsync(file.get()) != 0) return failure("cannot flush", temporary.path(), errno);
  if (file.close() != 0) return failure("cannot close", temporary.path(), errno);

  if (::rename(temporary.path().c_str(), target.c_str()) != 0) {
    return failure("cannot replace", target, errno);
  }
  // After the rename the temporary's path names the installed file, so the guard must no longer
  // unlink it.
  temporary.keep();

  // The new executable is in place from here on. Flushing the folder makes the rename durable;
  // when that fails the installation still happened, so it is reported, not answered.
  if (auto flushed = flush(folder); !flushed) {
    std::fprintf(stderr, "the update is installed, but the folder %s could not be flushed: %s\n",
                 folder.c_str(), flushed.error().text.c_str());
  }
  return success();
}

}  // namespace dorvale::platform::plugins
