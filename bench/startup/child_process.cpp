#include "child_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "process_tree.hpp"

namespace dorvale::bench {

namespace {

using platform::Error;
using platform::Result;

Error system_error(const std::string& what, int error_number) {
  return Error{what + ": " + std::strerror(error_number)};
}

struct Pipe {
  FileDescriptor read;
  FileDescriptor write;
};

Result<Pipe> make_pipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return system_error("pipe", errno);
  return Pipe{FileDescriptor(fds[0]), FileDescriptor(fds[1])};
}

struct SpawnFileActions {
  posix_spawn_file_actions_t actions;
  SpawnFileActions() { posix_spawn_file_actions_init(&actions); }
  ~SpawnFileActions() { posix_spawn_file_actions_destroy(&actions); }
  SpawnFileActions(const SpawnFileActions&) = delete;
  SpawnFileActions& operator=(const SpawnFileActions&) = delete;
};

struct SpawnAttributes {
  posix_spawnattr_t attributes;
  SpawnAttributes() { posix_spawnattr_init(&attributes); }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attributes); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
};

/// NUL-terminated pointers to texts, in the form that exec wants.
std::vector<char*> c_strings(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (auto& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

/// Reaps the child `pid` when it has ended; true once it is reaped.
bool reap(pid_t pid) {
  int status = 0;
  pid_t result = 0;
  do {
    result = ::waitpid(pid, &status, WNOHANG);
  } while (result == -1 && errno == EINTR);
  return result == pid || (result == -1 && errno == ECHILD);
}

/// Reaps every ended descendant; true once none is left.
bool reap_descendants() {
  for (;;) {
    int status = 0;
    const pid_t result = ::waitpid(-1, &status, WNOHANG);
    if (result > 0) continue;
    if (result == -1 && errno == EINTR) continue;
    return result == -1 && errno == ECHILD;
  }
}

constexpr auto POLL_PAUSE = std::chrono::milliseconds(10);
constexpr auto GRACE = std::chrono::seconds(5);

}  // namespace

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    reset();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

void FileDescriptor::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

Result<void> become_subreaper() {
  if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) return system_error("prctl", errno);
  return platform::success();
}

Result<ChildProcess> ChildProcess::spawn(const std::filesystem::path& executable,
                                         const std::vector<std::string>& arguments,
                                         const std::vector<std::string>& environment,
                                         Streams streams) {
  auto input = make_pipe();
  if (!input) return input.error();
  auto output = make_pipe();
  if (!output) return output.error();

  SpawnFileActions actions;
  if (streams == Streams::Piped) {
    posix_spawn_file_actions_adddup2(&actions.actions, input->read.get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions.actions, output->write.get(), STDOUT_FILENO);
  }
  SpawnAttributes attributes;
  posix_spawnattr_setflags(&attributes.attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes.attributes, 0);

  std::vector<std::string> argv_texts{executable.string()};
  argv_texts.insert(argv_texts.end(), arguments.begin(), arguments.end());
  std::vector<std::string> env_texts = environment;
  const auto argv = c_strings(argv_texts);
  const auto envp = c_strings(env_texts);

  pid_t pid = -1;
  const auto started = std::chrono::system_clock::now();
  const int failed = ::posix_spawn(&pid, argv_texts.front().c_str(), &actions.actions,
                                   &attributes.attributes, argv.data(), envp.data());
  if (failed != 0) return system_error("cannot start " + executable.string(), failed);
  return ChildProcess(pid, started, std::move(input->write), std::move(output->read));
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      started_(other.started_),
      input_(std::move(other.input_)),
      output_(std::move(other.output_)) {}

ChildProcess::~ChildProcess() { stop(); }

bool ChildProcess::running() const {
  siginfo_t info{};
  int result = 0;
  do {
    result = ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT);
  } while (result == -1 && errno == EINTR);
  return result == 0 && info.si_pid == 0;
}

void ChildProcess::stop() {
  if (pid_ <= 0) return;
  input_.reset();
  // The child is not reaped yet, so its process group id cannot have been reused.
  ::kill(-pid_, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + GRACE;
  bool reaped = false;
  while (!(reaped = reap(pid_)) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(POLL_PAUSE);
  }
  if (!reaped) {
    ::kill(-pid_, SIGKILL);
    while (!reap(pid_)) std::this_thread::sleep_for(POLL_PAUSE);
  }
  // The web and network processes outlive their parent for a moment; this process reaps them.
  const auto helpers_deadline = std::chrono::steady_clock::now() + GRACE;
  while (!reap_descendants()) {
    if (std::chrono::steady_clock::now() >= helpers_deadline) {
      for (const pid_t helper : process_tree(::getpid())) {
        if (helper != ::getpid()) ::kill(helper, SIGKILL);
      }
    }
    std::this_thread::sleep_for(POLL_PAUSE);
  }
  pid_ = -1;
}

}  // namespace dorvale::bench
