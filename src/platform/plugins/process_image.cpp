/*
 * Reads what the running process was started as from /proc/self and starts it again in place.
 * current_process_image takes the executable from the /proc/self/exe link, refusing a removed
 * file, and argv from /proc/self/cmdline; exec_image marks every descriptor above the standard
 * streams close-on-exec by listing /proc/self/fd, then calls execv. The image reflects /proc at
 * the moment it is read, so it must be read before the executable can be replaced.
 */
#include "platform/plugins/process_image.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>
#include <system_error>

#include "platform/plugins/unique_fd.hpp"

namespace dorvale::platform::plugins {
namespace {

// The kernel appends this to the /proc/self/exe target once the file has been unlinked.
constexpr std::string_view kDeletedSuffix = " (deleted)";

struct DirClose {
  void operator()(DIR* directory) const { ::closedir(directory); }
};

/// The whole of a file under /proc (whose size is not known beforehand).
Result<std::string> read_proc_file(const char* path) {
  // O_CLOEXEC keeps the descriptor from passing into an image started by an exec while it is open.
  const UniqueFd file(::open(path, O_RDONLY | O_CLOEXEC));
  if (!file.valid()) return Error{std::strerror(errno)};
  std::string contents;
  std::array<char, 4096> buffer{};
  while (true) {
    const ssize_t length = ::read(file.get(), buffer.data(), buffer.size());
    if (length == 0) return contents;
    if (length < 0) {
      // A read interrupted by a signal is retried instead of failing.
      if (errno == EINTR) continue;
      return Error{std::strerror(errno)};
    }
    contents.append(buffer.data(), static_cast<std::size_t>(length));
  }
}

Result<void> set_close_on_exec(int fd) {
  const int flags = ::fcntl(fd, F_GETFD);
  // EBADF means the descriptor was closed between listing and marking, so there is nothing left to
  // mark.
  if (flags < 0) return errno == EBADF ? success() : Result<void>(Error{std::strerror(errno)});
  if ((flags & FD_CLOEXEC) != 0) return success();
  if (::fcntl(fd, F_SETFD, flags | FD_CLOEXEC) != 0) return Error{std::strerror(errno)};
  return success();
}

}  // namespace

Result<std::filesystem::path> executable_from_link(std::string_view link_target) {
  // A target that is empty or not absolute cannot be run again by path.
  if (link_target.empty() || link_target.front() != '/') {
    return Error{"the running executable's path is unknown"};
  }
  if (link_target.ends_with(kDeletedSuffix)) {
    return Error{"the running executable " +
                 std::string(link_target.substr(0, link_target.size() - kDeletedSuffix.size())) +
                 " has been removed or replaced"};
  }
  return std::filesystem::path(link_target);
}

std::vector<std::string> split_command_line(std::string_view raw) {
  std::vector<std::string> arguments;
  while (!raw.empty()) {
    const auto end = raw.find('\0');
    // substr with npos takes the rest; the final NUL leaves nothing, so "a\0b\0" gives "a" and
    // "b", while "a\0\0b\0" keeps the empty middle argument.
    arguments.emplace_back(raw.substr(0, end));
    if (end == std::string_view::npos) break;
    raw.remove_prefix(end + 1);
  }
  return arguments;
}

Result<ProcessImage> current_process_image() {
  std::error_code error;
  const auto link = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return Error{"cannot find the running executable: " + error.message()};
  auto executable = executable_from_link(link.string());
  if (!executable) return executable.error();

  auto raw = read_proc_file("/proc/self/cmdline");
  if (!raw) return Error{"cannot read the process's command line: " + raw.error().text};
  auto arguments = split_command_line(raw.value());
  // With an empty command line the executable's path stands in as argv[0], so execv always gets a
  // program name.
  if (arguments.empty()) arguments.push_back(executable->string());
  return ProcessImage{std::move(executable).value(), std::move(arguments)};
}

Result<void> close_descriptors_on_exec(int first) {
  std::unique_ptr<DIR, DirClose> directory(::opendir("/proc/self/fd"));
  if (!directory) return Error{std::string("cannot list open files: ") + std::strerror(errno)};
  // The listing's own descriptor is skipped: it is closed when directory is dropped.
  const int own = ::dirfd(directory.get());
  while (const dirent* entry = ::readdir(directory.get())) {
    const std::string_view name = entry->d_name;
    int fd = -1;
    const auto [end, parse_error] = std::from_chars(name.data(), name.data() + name.size(), fd);
    if (parse_error != std::errc() || end != name.data() + name.size()) continue;  // "." and ".."
    if (fd < first || fd == own) continue;
    if (auto marked = set_close_on_exec(fd); !marked) {
      return Error{"cannot prepare the restart: " + marked.error().text};
    }
  }
  return success();
}

Result<void> exec_image(const ProcessImage& image) {
  // STDERR_FILENO + 1 is 3, so standard input, output and error stay open across the exec.
  if (auto prepared = close_descriptors_on_exec(STDERR_FILENO + 1); !prepared) return prepared;
  std::vector<char*> argv;
  argv.reserve(image.arguments.size() + 1);
  // The casts only meet execv's signature; argv points into image, which outlives the call.
  for (const auto& argument : image.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  ::execv(image.executable.c_str(), argv.data());
  // execv returns only when it fails, so reaching this line means failure, with errno set by
  // execv.
  return Error{"cannot restart " + image.executable.string() + ": " + std::strerror(errno)};
}

}  // namespace dorvale::platform::plugins
