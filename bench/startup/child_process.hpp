#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "integration/support/file_descriptor.hpp"
#include "platform/result.hpp"

namespace dorvale::bench {

using FileDescriptor = test_support::FileDescriptor;

/// Makes the calling process the reaper of its orphaned descendants, so that the helper
/// processes of a child (WebKit's web and network processes) can be waited for.
platform::Result<void> become_subreaper();

/// What a child's standard input and output are.
enum class Streams {
  /// Pipes from and to this process (`input`, `output`).
  Piped,
  /// This process's own.
  Inherited,
};

/// A child process in a process group of its own. Destroying the handle ends the group and
/// waits until every descendant has gone.
class ChildProcess {
 public:
  /// Starts `executable` with `arguments` (after the program name) and `environment`
  /// ("NAME=value" entries). `started` is the wall-clock time just before the start.
  static platform::Result<ChildProcess> spawn(const std::filesystem::path& executable,
                                              const std::vector<std::string>& arguments,
                                              const std::vector<std::string>& environment,
                                              Streams streams);

  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&&) = delete;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  pid_t pid() const { return pid_; }
  std::chrono::system_clock::time_point started() const { return started_; }
  int input() const { return input_.get(); }
  int output() const { return output_.get(); }
  /// Whether the child still runs (an ended child is left for `stop` to reap).
  bool running() const;

 private:
  ChildProcess(pid_t pid, std::chrono::system_clock::time_point started, FileDescriptor input,
               FileDescriptor output)
      : pid_(pid), started_(started), input_(std::move(input)), output_(std::move(output)) {}
  void stop();

  pid_t pid_ = -1;
  std::chrono::system_clock::time_point started_;
  FileDescriptor input_;
  FileDescriptor output_;
};

}  // namespace dorvale::bench
