/*
 * Starts a child executable in a fresh temporary folder, pointing HOME and the XDG folders there,
 * and watches it from two threads while the test runs. The waiter thread records how the child
 * ended without reaping it. The reader thread collects the child's error stream until the stream
 * ends or a byte arrives on the wake pipe. Both threads publish into the shared State under its
 * mutex and notify `changed`, which is what the public wait methods block on. The child stays
 * unreaped until State is destroyed, so its pid and process-group id stay reserved for every kill
 * sent before that.
 */
#include "integration/support/host_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "integration/support/file_descriptor.hpp"
#include "integration/support/spawn_helpers.hpp"
#include "integration/support/temp_dir.hpp"

// The parent's environment, which child_environment copies as the child's base.
extern char** environ;

namespace dorvale::test_support {

namespace {

using platform::Error;
using platform::Result;

// Layers three sources by name: the parent's variables, then `fixed` over them, then `overrides`,
// where nothing erases the variable. Example: parent HOME=/home/u, fixed HOME=<root>/home,
// override {"HOME", nullopt} leaves no HOME at all. The output is sorted by name because it comes
// from a map.
std::vector<std::string> child_environment(
    const std::map<std::string, std::string>& fixed,
    const std::vector<std::pair<std::string, std::optional<std::string>>>& overrides) {
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const auto equals = text.find('=');
    if (equals == std::string_view::npos) continue;
    // When the parent's environment repeats a name, the last occurrence wins; entries without '='
    // are dropped.
    variables[std::string(text.substr(0, equals))] = std::string(text.substr(equals + 1));
  }
  for (const auto& [name, value] : fixed) variables[name] = value;
  for (const auto& [name, value] : overrides) {
    if (value) {
      variables[name] = *value;
    } else {
      variables.erase(name);
    }
  }
  std::vector<std::string> entries;
  for (const auto& [name, value] : variables) entries.push_back(name + "=" + value);
  return entries;
}

/// Writes `contents` to `path`, making its missing folders.
Result<void> write_file(const std::filesystem::path& path, const std::string& contents) {
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  if (error) return Error{"cannot create " + path.parent_path().string() + ": " + error.message()};
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  file.close();
  // The stream is closed before the check so that a failed final flush also shows up in its state.
  if (!file) return Error{"cannot write " + path.string()};
  return {};
}

}  // namespace

// The exit code takes precedence over the signal. "unknown end" is returned only when neither is
// set, which is the case after waitid itself failed.
std::string ExitStatus::describe() const {
  if (code) return "exit code " + std::to_string(*code);
  if (signal) return "signal " + std::to_string(*signal) + " (" + strsignal(*signal) + ")";
  return "unknown end";
}

// Held through a unique_ptr so its address stays fixed when HostProcess moves; both threads keep a
// raw pointer to it.
struct HostProcess::State {
  TempDir folder;
  std::filesystem::path home;
  std::filesystem::path config_home;
  std::filesystem::path data_home;
  std::filesystem::path control_port_file;
  // Stays -1 until posix_spawn succeeds, so a State dropped on an early error in spawn neither
  // kills nor reaps anything.
  pid_t pid = -1;
  FileDescriptor stderr_read;
  // Writing a byte here makes the reader thread return from poll.
  Pipe wake;

  mutable std::mutex mutex;
  std::condition_variable changed;
  std::optional<ExitStatus> status;
  std::string stderr_text;
  bool stderr_ended = false;

  std::thread waiter;
  std::thread reader;

  explicit State(TempDir temp) : folder(std::move(temp)) {}
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  // The order matters: kill first, because the waiter blocks until the child ends. Then join the
  // waiter, then reap, and only then wake and join the reader, whose fds are members destroyed
  // after this body.
  ~State() {
    if (pid > 0) {
      // The child is not reaped before this point, so its process group id cannot have been
      // reused: this also ends what it started (the web processes) and may still run.
      ::kill(-pid, SIGKILL);
      ::kill(pid, SIGKILL);
    }
    if (waiter.joinable()) waiter.join();
    if (pid > 0) {
      int ignored = 0;
      // Reaping happens after the waiter has seen the end through WNOWAIT; it frees the pid for
      // reuse.
      while (::waitpid(pid, &ignored, 0) == -1 && errno == EINTR) {
      }
    }
    if (reader.joinable()) {
      const char stop = 's';
      // The reader might never see end-of-file if something outside the group still holds the
      // stream's write end, so it is woken explicitly.
      while (::write(wake.write.get(), &stop, 1) == -1 && errno == EINTR) {
      }
      reader.join();
    }
  }

  /// Waits for the child to end without reaping it.
  void wait_for_child() {
    siginfo_t info{};
    int result = 0;
    do {
      // WNOWAIT leaves the child a zombie so that kill(-pid) elsewhere cannot reach a recycled
      // process group.
      result = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
    } while (result == -1 && errno == EINTR);
    ExitStatus ended;
    // CLD_EXITED puts si_status as the exit code; the killed and dumped codes put it as the signal
    // number. When waitid failed, both stay empty.
    if (result == 0 && info.si_code == CLD_EXITED) {
      ended.code = info.si_status;
    } else if (result == 0) {
      ended.signal = info.si_status;
    }
    std::lock_guard lock(mutex);
    status = ended;
    changed.notify_all();
  }

  /// Collects the error stream until its end or until woken.
  void read_stderr() {
    pollfd fds[2] = {{stderr_read.get(), POLLIN, 0}, {wake.read.get(), POLLIN, 0}};
    char buffer[4096];
    for (;;) {
      if (::poll(fds, 2, -1) == -1) {
        if (errno == EINTR) continue;
        break;
      }
      // A wake takes precedence over pending data, and this path returns without setting
      // stderr_ended.
      if (fds[1].revents != 0) return;
      if (fds[0].revents == 0) continue;
      // POLLHUP also sets revents; the read then returns 0, which ends the loop below.
      const ssize_t count = ::read(stderr_read.get(), buffer, sizeof buffer);
      if (count == -1 && errno == EINTR) continue;
      if (count > 0) {
        std::lock_guard lock(mutex);
        stderr_text.append(buffer, static_cast<std::size_t>(count));
        changed.notify_all();
        continue;
      }
      // End-of-file or a read error both count as the end of the stream.
      break;
    }
    std::lock_guard lock(mutex);
    stderr_ended = true;
    changed.notify_all();
  }
};

Result<HostProcess> HostProcess::start(HostOptions options) {
  const char* host = std::getenv("DORVALE_TEST_HOST");
  if (host == nullptr || *host == '\0') {
    return Error{"DORVALE_TEST_HOST is not set (the tests get it when CTest runs them)"};
  }
  return spawn(host, std::move(options));
}

Result<HostProcess> HostProcess::spawn(const std::filesystem::path& executable,
                                       HostOptions options) {
  // Every early return below destroys `state` while pid is still -1, which removes the temporary
  // folder.
  auto temp = TempDir::create("dorvale-host-");
  if (!temp) return temp.error();
  auto state = std::make_unique<State>(std::move(temp).value());
  const std::filesystem::path& root = state->folder.path();
  state->home = root / "home";
  state->config_home = root / "config";
  state->data_home = root / "data";
  state->control_port_file = root / "control-port";
  const std::filesystem::path cache_home = root / "cache";
  // create_directory (not create_directories) is enough, because the root was just made by
  // TempDir.
  for (const auto& folder : {state->home, state->config_home, state->data_home, cache_home}) {
    std::error_code error;
    std::filesystem::create_directory(folder, error);
    if (error) return Error{"cannot create " + folder.string() + ": " + error.message()};
  }

  for (const auto& [relative, contents] : options.config_files) {
    auto written = write_file(state->config_home / relative, contents);
    if (!written) return written.error();
  }

  // The order is: program, then the optional "--control-port-file <root>/control-port", then the
  // caller's arguments.
  std::vector<std::string> argv{executable.string()};
  if (options.control_channel) {
    argv.push_back("--control-port-file");
    argv.push_back(state->control_port_file.string());
  }
  argv.insert(argv.end(), options.arguments.begin(), options.arguments.end());
  CStringArray child_argv(std::move(argv));
  CStringArray child_envp(child_environment(
      {
          {"HOME", state->home.string()},
          {"XDG_CONFIG_HOME", state->config_home.string()},
          {"XDG_DATA_HOME", state->data_home.string()},
          {"XDG_CACHE_HOME", cache_home.string()},
          // No accessibility bus in the test session: keeps its warnings off the error stream.
          {"NO_AT_BRIDGE", "1"},
      },
      options.environment));

  auto stderr_pipe = make_pipe();
  if (!stderr_pipe) return stderr_pipe.error();
  auto wake = make_pipe();
  if (!wake) return wake.error();

  SpawnFileActions actions;
  // stdin comes from /dev/null and stderr goes to the pipe; stdout is inherited from the test
  // process.
  posix_spawn_file_actions_addopen(&actions.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions.actions, stderr_pipe->write.get(), STDERR_FILENO);
  SpawnAttributes attributes;
  // The child leads a new process group whose id equals its pid, which is what kill(-pid, …)
  // relies on.
  posix_spawnattr_setflags(&attributes.attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes.attributes, 0);

  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, executable.c_str(), &actions.actions,
                                    &attributes.attributes, child_argv.get(), child_envp.get());
  if (spawned != 0) return system_error("cannot start " + executable.string(), spawned);
  // The parent's copy of the write end must go, or the reader would never see end-of-file. The
  // pipes are close-on-exec, so only the dup2'd fd 2 reaches the child.
  stderr_pipe->write.reset();

  state->pid = pid;
  state->stderr_read = std::move(stderr_pipe->read);
  state->wake = std::move(wake).value();
  // The raw pointer stays valid because ~State joins both threads before its members go.
  State* raw = state.get();
  state->waiter = std::thread([raw] { raw->wait_for_child(); });
  state->reader = std::thread([raw] { raw->read_stderr(); });
  return HostProcess(std::move(state));
}

HostProcess::HostProcess(std::unique_ptr<State> state) : state_(std::move(state)) {}
HostProcess::HostProcess(HostProcess&&) noexcept = default;
HostProcess& HostProcess::operator=(HostProcess&&) noexcept = default;
HostProcess::~HostProcess() = default;

pid_t HostProcess::pid() const { return state_->pid; }
const std::filesystem::path& HostProcess::home() const { return state_->home; }
const std::filesystem::path& HostProcess::config_home() const { return state_->config_home; }
const std::filesystem::path& HostProcess::data_home() const { return state_->data_home; }
const std::filesystem::path& HostProcess::control_port_file() const {
  return state_->control_port_file;
}

std::optional<ExitStatus> HostProcess::exit_status() const {
  std::lock_guard lock(state_->mutex);
  return state_->status;
}

std::optional<ExitStatus> HostProcess::wait_for_exit(std::chrono::milliseconds timeout) {
  std::unique_lock lock(state_->mutex);
  // `changed` is also notified for stderr text, so the predicate filters those wake-ups out.
  state_->changed.wait_for(lock, timeout, [this] { return state_->status.has_value(); });
  return state_->status;
}

std::string HostProcess::stderr_text() const {
  std::lock_guard lock(state_->mutex);
  return state_->stderr_text;
}

bool HostProcess::wait_for_stderr_end(std::chrono::milliseconds timeout) {
  std::unique_lock lock(state_->mutex);
  return state_->changed.wait_for(lock, timeout, [this] { return state_->stderr_ended; });
}

void HostProcess::kill() {
  std::lock_guard lock(state_->mutex);
  // Holding the mutex keeps this check consistent with the waiter's update. Once an end is
  // recorded, nothing is sent, so group members that still run are left to the destructor.
  if (state_->status) return;
  ::kill(-state_->pid, SIGKILL);
  ::kill(state_->pid, SIGKILL);
}

}  // namespace dorvale::test_support
