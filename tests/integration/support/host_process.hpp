#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/result.hpp"

namespace dorvale::test_support {

/// How a child process ended: its exit code, or the signal that ended it.
struct ExitStatus {
  std::optional<int> code;
  std::optional<int> signal;

  std::string describe() const;
};

/// What a spawned host gets besides its fresh folders.
struct HostOptions {
  /// The arguments after the program name.
  std::vector<std::string> arguments;
  /// Applied after the fresh folders: a value sets the variable, nothing removes it.
  std::vector<std::pair<std::string, std::optional<std::string>>> environment;
  /// Adds "--control-port-file <folder>/control-port".
  bool control_channel = true;
  /// Files written into the fresh config home before the start: a path relative to it (its
  /// folders are made) and the file's bytes.
  std::vector<std::pair<std::filesystem::path, std::string>> config_files = {};
};

/// A child process (the test host, or another executable) with an environment of its own:
/// HOME, XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_CACHE_HOME point into a fresh temporary folder.
/// Its error stream is collected while it runs. Destroying the handle kills the child and
/// every process of its process group when they still run, then removes the folder.
class HostProcess {
 public:
  /// Starts the test host named by the environment variable DORVALE_TEST_HOST.
  static platform::Result<HostProcess> start(HostOptions options = {});
  /// Starts `executable` the same way.
  static platform::Result<HostProcess> spawn(const std::filesystem::path& executable,
                                             HostOptions options);

  HostProcess(HostProcess&&) noexcept;
  HostProcess& operator=(HostProcess&&) noexcept;
  HostProcess(const HostProcess&) = delete;
  HostProcess& operator=(const HostProcess&) = delete;
  ~HostProcess();

  pid_t pid() const;
  const std::filesystem::path& home() const;
  const std::filesystem::path& config_home() const;
  const std::filesystem::path& data_home() const;
  /// Where the host writes its control channel's port (when `control_channel` was asked for).
  const std::filesystem::path& control_port_file() const;

  /// How the child ended, or nothing while it runs.
  std::optional<ExitStatus> exit_status() const;
  /// Waits for the child to end; nothing when it still runs after `timeout`.
  std::optional<ExitStatus> wait_for_exit(std::chrono::milliseconds timeout);
  /// Everything that the child (and whatever shares its error stream) wrote so far.
  std::string stderr_text() const;
  /// Waits until the error stream has ended (every writer gone); false after `timeout`.
  bool wait_for_stderr_end(std::chrono::milliseconds timeout);
  /// Ends the child and its process group at once (SIGKILL).
  void kill();

 private:
  struct State;
  explicit HostProcess(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace dorvale::test_support
