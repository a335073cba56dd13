// Restarting the application through the process service: the process goes on under the same
// id with a new image, and the web views' helper processes of the image it replaced do not stay
// behind as zombies.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "integration/shell/shell_fixture.hpp"
#include "integration/support/wait.hpp"
#include "platform/plugins/leftover_children.hpp"

namespace dorvale::test_support {
namespace {

bool process_exists(pid_t pid) {
  return std::filesystem::exists(std::filesystem::path("/proc") / std::to_string(pid));
}

TEST(RestartTest, TheRestartedImageCollectsTheHelperProcessesOfTheOldOne) {
  auto started = start_rendered_host();
  ASSERT_TRUE(started) << started.error().text;
  HostProcess& host = started->host;
  const std::vector<pid_t> old_helpers = platform::plugins::children_of(host.pid());
  ASSERT_FALSE(old_helpers.empty()) << "the web views have no helper processes";

  // The new image writes the control channel's port file anew once it runs.
  std::filesystem::remove(host.control_port_file());
  // The call's answer may be lost with the old image; the restart shows in what follows.
  (void)started->client.eval(
      "main", World::Page,
      "void window.__NATIVE_BRIDGE__.core.invoke(\"plugin:process|restart\");\nreturn true;\n");

  auto client = ControlClient::connect(host);
  ASSERT_TRUE(client) << client.error().text;
  const auto rendered = eval_until_equals(*client, "main", World::Page, PAGE_RENDERED_SCRIPT, true);
  ASSERT_TRUE(rendered) << rendered.error().text << "\n" << host.stderr_text();
  ASSERT_FALSE(host.exit_status()) << "the restart ended the process";

  // The old image's helpers end once their connections have closed; then they must be
  // collected, not linger as zombies of the restarted process.
  const bool collected = wait_until(
      [&] { return std::none_of(old_helpers.begin(), old_helpers.end(), process_exists); });
  std::string lingering;
  for (const pid_t helper : old_helpers) {
    if (process_exists(helper)) lingering += " " + std::to_string(helper);
  }
  EXPECT_TRUE(collected) << "helpers of the old image still there:" << lingering;
}

}  // namespace
}  // namespace dorvale::test_support
