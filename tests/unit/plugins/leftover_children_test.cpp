#include "platform/plugins/leftover_children.hpp"

#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

using dorvale::platform::plugins::adopt_leftover_children;
using dorvale::platform::plugins::current_children;
using dorvale::platform::plugins::parse_child_ids;

namespace {

TEST(LeftoverChildren, ReadsTheIdsOfAChildrenFile) {
  struct Case {
    std::string text;
    std::vector<pid_t> expected;
  };
  for (const auto& [text, expected] : std::vector<Case>{
           {"", {}},
           {"\n", {}},
           {"4242 ", {4242}},
           {"12 345 6789 ", {12, 345, 6789}},
           {"12\n345", {12, 345}},
           {"12 abc 0 -3 7x 9 ", {12, 9}},
       }) {
    SCOPED_TRACE(text);
    EXPECT_EQ(parse_child_ids(text), expected);
  }
}

/// The state letter of a process from /proc ('Z' for a zombie), or nothing once it has gone.
std::optional<char> process_state(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return std::nullopt;
  const auto close = line.rfind(')');
  if (close == std::string::npos || close + 2 >= line.size()) return std::nullopt;
  return line[close + 2];
}

/// A child of this process that nobody collects, as a restart leaves the old image's helpers.
/// Ends at once, or when released; killed and collected if the test fails before it went.
class UncollectedChild {
 public:
  explicit UncollectedChild(bool end_at_once) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[1]);
      char byte = 0;
      if (!end_at_once) (void)::read(fds[0], &byte, 1);  // until released
      ::_exit(0);
    }
    ::close(fds[0]);
    release_ = fds[1];
  }
  UncollectedChild(const UncollectedChild&) = delete;
  UncollectedChild& operator=(const UncollectedChild&) = delete;
  ~UncollectedChild() {
    if (release_ >= 0) ::close(release_);
    if (process_state(pid_)) {
      (void)::kill(pid_, SIGKILL);
      (void)::waitpid(pid_, nullptr, 0);
    }
  }

  pid_t pid() const { return pid_; }
  void release() {
    ::close(release_);
    release_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
};

/// Runs the default main context until `condition` holds; false when a generous deadline
/// passes first.
bool run_loop_until(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(1000);
  }
  return true;
}

TEST(LeftoverChildren, CollectsChildrenThatEndedBeforeOrEndAfterTheyWereTakenOver) {
  UncollectedChild ended(/*end_at_once=*/true);
  UncollectedChild running(/*end_at_once=*/false);
  ASSERT_TRUE(run_loop_until([&] { return process_state(ended.pid()) == 'Z'; }));
  const auto children = current_children();
  EXPECT_NE(std::find(children.begin(), children.end(), ended.pid()), children.end());
  EXPECT_NE(std::find(children.begin(), children.end(), running.pid()), children.end());

  EXPECT_EQ(adopt_leftover_children(), children.size());
  EXPECT_TRUE(run_loop_until([&] { return !process_state(ended.pid()); }))
      << "the child that had ended stays a zombie";
  running.release();
  EXPECT_TRUE(run_loop_until([&] { return !process_state(running.pid()); }))
      << "the child that ended later stays a zombie";
}

}  // namespace
