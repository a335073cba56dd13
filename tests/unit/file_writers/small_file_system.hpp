#pragma once

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "unit/settings/test_files.hpp"

namespace dorvale::testing {

/// A file system of a few kilobytes that the test can fill: a tmpfs mounted in the mount
/// namespace of a child process of its own (in a user namespace, so no privilege is needed where
/// the system allows such namespaces), and reached through that child's view of the file
/// system. Where it cannot be made, `path()` is empty and `why_not()` says why.
class SmallFileSystem {
 public:
  explicit SmallFileSystem(std::size_t bytes) {
    int ready[2];
    int release[2];
    if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(release, O_CLOEXEC) != 0) {
      why_not_ = "no pipe";
      return;
    }
    // Everything the child needs is made before the fork: it only makes system calls.
    const std::string uid = std::to_string(::getuid());
    const std::string gid = std::to_string(::getgid());
    const std::string uid_map = uid + " " + uid + " 1";
    const std::string gid_map = gid + " " + gid + " 1";
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
    child_ = ::fork();
    if (child_ == 0) {
      ::close(ready[0]);
      ::close(release[1]);
      const char* failed = mount_in_own_namespace(uid_map, gid_map, options);
      const char* answer = failed == nullptr ? "ok" : failed;
      (void)!::write(ready[1], answer, std::strlen(answer));
      ::close(ready[1]);
      char byte;
      (void)!::read(release[0], &byte, 1);  // until the test lets go
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    if (child_ < 0) {
      ::close(ready[0]);
      why_not_ = "no child process";
      return;
    }
    char answer[256] = {};
    const ssize_t length = ::read(ready[0], answer, sizeof answer - 1);
    ::close(ready[0]);
    if (length <= 0 || std::string(answer) != "ok") {
      why_not_ = length > 0 ? std::string(answer) : "the child process ended";
      return;
    }
    path_ = "/proc/" + std::to_string(child_) + "/root" + mount_point_.path().string();
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;
  ~SmallFileSystem() {
    if (release_ >= 0) ::close(release_);
    if (child_ > 0) {
      int status = 0;
      ::waitpid(child_, &status, 0);
    }
  }

  /// The root folder of the small file system; empty when there is none.
  const std::filesystem::path& path() const { return path_; }
  const std::string& why_not() const { return why_not_; }

 private:
  /// In the child: nothing on success, else what failed.
  const char* mount_in_own_namespace(const std::string& uid_map, const std::string& gid_map,
                                     const std::string& options) {
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return "cannot make a mount namespace";
    // The test's own user and group stay who they are inside the namespace.
    const auto write_text = [](const char* file, std::string_view text) {
      const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
      if (fd < 0) return false;
      const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
      ::close(fd);
      return written;
    };
    if (!write_text("/proc/self/setgroups", "deny") || !write_text("/proc/self/uid_map", uid_map) ||
        !write_text("/proc/self/gid_map", gid_map)) {
      return "cannot map the user into the namespace";
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      return "cannot make the mounts private";
    }
    if (::mount("tmpfs", mount_point_.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                options.c_str()) != 0) {
      return "cannot mount a tmpfs";
    }
    return nullptr;
  }

  TemporaryFolder mount_point_;
  std::filesystem::path path_;
  std::string why_not_;
  pid_t child_ = -1;
  int release_ = -1;
};

}  // namespace dorvale::testing
