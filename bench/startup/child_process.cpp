/*
 * Spawns a benchmark child in a process group of its own, with its standard input and output on
 * pipes when asked, and records the wall-clock time just before the spawn. The destructor's stop
 * closes the child's input, sends SIGTERM to the group, escalates to SIGKILL after five seconds,
 * and then reaps every remaining descendant of this process; orphaned helpers only come to this
 * process after become_subreaper.
 */
#include "child_process.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "integration/support/spawn_helpers.hpp"
#include "process_tree.hpp"

namespace dorvale::bench {

namespace {

using platform::Result;
using test_support::CStringArray;
using test_support::make_pipe;
using test_support::SpawnAttributes;
using test_support::SpawnFileActions;
using test_support::system_error;

/// Reaps the child `pid` when it has ended; true once it is reaped.
bool reap(pid_t pid) {
  int status = 0;
  pid_t result = 0;
  do {
    result = ::waitpid(pid, &status, WNOHANG);
  } while (result == -1 && errno == EINTR);
  // ECHILD also counts as reaped, so a pid that is no longer this process's child cannot stall
  // stop.
  return result == pid || (result == -1 && errno == ECHILD);
}

/// Reaps every ended descendant; true once none is left.
bool reap_descendants() {
  for (;;) {
    int status = 0;
    const pid_t result = ::waitpid(-1, &status, WNOHANG);
    if (result > 0) continue;
    if (result == -1 && errno == EINTR) continue;
    // A result of zero means descendants remain but none has ended yet; only ECHILD, with no child
    // left at all, answers true.
    return result == -1 && errno == ECHILD;
  }
}

constexpr auto POLL_PAUSE = std::chrono::milliseconds(10);
constexpr auto GRACE = std::chrono::seconds(5);

}  // namespace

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
  // Group 0 makes the child lead a new group whose id is its own pid, which stop's kill(-pid_)
  // relies on.
  posix_spawnattr_setpgroup(&attributes.attributes, 0);

  std::vector<std::string> argv_texts{executable.string()};
  argv_texts.insert(argv_texts.end(), arguments.begin(), arguments.end());
  CStringArray argv(std::move(argv_texts));
  CStringArray envp(environment);

  pid_t pid = -1;
  // Uses the wall clock rather than the steady clock so it can be subtracted from the page's paint
  // time, which is based on performance.timeOrigin.
  const auto started = std::chrono::system_clock::now();
  const int failed = ::posix_spawn(&pid, executable.c_str(), &actions.actions,
                                   &attributes.attributes, argv.get(), envp.get());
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
    // WNOWAIT looks without reaping, which leaves the pid reserved for stop; si_pid stays 0 while
    // the child has not ended.
    result = ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT);
  } while (result == -1 && errno == EINTR);
  return result == 0 && info.si_pid == 0;
}

void ChildProcess::stop() {
  if (pid_ <= 0) return;
  // Closing input first lets a child that reads standard input see its end; the bare window quits
  // on that.
  input_.reset();
  // The child is not reaped yet, so its process group id cannot have been reused.
  ::kill(-pid_, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + GRACE;
  bool reaped = false;
  // Polls every 10 ms for up to 5 s; past that, the group gets SIGKILL and the wait has no
  // deadline.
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
      // Once the helpers' deadline has passed, each pass kills every descendant still listed under
      // this process.
      for (const pid_t helper : process_tree(::getpid())) {
        if (helper != ::getpid()) ::kill(helper, SIGKILL);
      }
    }
    std::this_thread::sleep_for(POLL_PAUSE);
  }
  // Marks the handle empty, so a later stop or a moved-from handle's destructor does nothing.
  pid_ = -1;
}

}  // namespace dorvale::bench
