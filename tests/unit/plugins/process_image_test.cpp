/*
 * Tests how the running program's image is found and started again. The executable comes from the
 * text of its /proc link, the arguments come from the NUL-separated command-line bytes, and
 * exec_image replaces the process. Exec runs in a forked child that holds an extra open
 * descriptor, to check that the new image starts without it and gets its arguments intact. A plain
 * exec serves as the control.
 */
#include "platform/plugins/process_image.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

using dorvale::platform::plugins::exec_image;
using dorvale::platform::plugins::executable_from_link;
using dorvale::platform::plugins::ProcessImage;
using dorvale::platform::plugins::split_command_line;

namespace {

TEST(ProcessImage, TakesTheExecutableFromTheProcLink) {
  struct Case {
    std::string link;
    std::string expected;  // the path, or the error text
    bool ok;
  };
  // A link ending in " (deleted)" means the file was removed or replaced; empty or relative text
  // leaves the path unknown.
  for (const auto& [link, expected, ok] : std::vector<Case>{
           {"/opt/dorvale/dorvale", "/opt/dorvale/dorvale", true},
           {"/opt/my apps/dorvale", "/opt/my apps/dorvale", true},
           {"/opt/dorvale/dorvale (deleted)",
            "the running executable /opt/dorvale/dorvale has been removed or replaced", false},
           {"", "the running executable's path is unknown", false},
           {"dorvale", "the running executable's path is unknown", false},
       }) {
    SCOPED_TRACE(link);
    auto path = executable_from_link(link);
    ASSERT_EQ(path.ok(), ok);
    EXPECT_EQ(ok ? path->string() : path.error().text, expected);
  }
}

TEST(ProcessImage, SplitsTheCommandLineAtItsNulBytes) {
  using namespace std::string_literals;
  struct Case {
    std::string raw;
    std::vector<std::string> expected;
  };
  // A trailing NUL ends the last argument without adding an empty one, and two NULs in a row give
  // an empty argument. Text with no final NUL still yields its last argument, and empty text
  // yields none.
  for (const auto& [raw, expected] : std::vector<Case>{
           {"dorvale\0"s, {"dorvale"}},
           {"/usr/bin/dorvale\0--flag\0two words\0"s, {"/usr/bin/dorvale", "--flag", "two words"}},
           {"dorvale\0\0last\0"s, {"dorvale", "", "last"}},
           {"dorvale"s, {"dorvale"}},
           {""s, {}},
       }) {
    EXPECT_EQ(split_command_line(raw), expected);
  }
}

TEST(ProcessImage, TheRunningImageIsThisTestProgram) {
  auto image = dorvale::platform::plugins::current_process_image();
  ASSERT_TRUE(image) << image.error().text;
  EXPECT_TRUE(image->executable.is_absolute());
  // The test binary itself is named unit_plugins.
  EXPECT_EQ(image->executable.filename(), "unit_plugins");
  ASSERT_FALSE(image->arguments.empty());
}

// A descriptor number well above the standard streams.
constexpr int kInherited = 57;

/// Runs `exec` in a child process that holds an open descriptor `kInherited`, as the
/// application holds its display connection; answers the child's exit status (127: the exec
/// itself failed).
int exit_status_in_child(const std::function<void()>& exec) {
  const pid_t child = ::fork();
  if (child == 0) {
    int pipe_fds[2] = {-1, -1};
    // The child moves the pipe's read end onto descriptor 57; status 126 marks a failed setup,
    // which is kept apart from 127.
    if (::pipe(pipe_fds) != 0 || ::dup2(pipe_fds[0], kInherited) < 0) ::_exit(126);
    exec();
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // Gives -1 when the child did not exit normally, for example when a signal killed it.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ProcessImage, ExecRunsTheImageWithItsArgumentsAndOnlyTheStandardStreams) {
  const std::string open_fd = "/proc/self/fd/" + std::to_string(kInherited);
  // The script succeeds only if $1 is "two words", so the argument must arrive unsplit, and only
  // if descriptor 57 is no longer open.
  const ProcessImage image{
      "/bin/sh",
      {"sh", "-c", "test \"$1\" = 'two words' && test ! -e " + open_fd, "sh", "two words"}};
  EXPECT_EQ(exit_status_in_child([&] { (void)exec_image(image); }), 0);

  // A plain exec passes the descriptor on, which the check above would notice.
  EXPECT_EQ(exit_status_in_child(
                [&] { ::execl("/bin/sh", "sh", "-c", ("test -e " + open_fd).c_str(), nullptr); }),
            0);
}

TEST(ProcessImage, AFailedExecReportsTheExecutable) {
  // exec_image returns only when exec fails, and its text joins the path with the system's error
  // message.
  auto result = exec_image({"/nonexistent/dorvale", {"dorvale"}});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().text, "cannot restart /nonexistent/dorvale: No such file or directory");
}

}  // namespace
