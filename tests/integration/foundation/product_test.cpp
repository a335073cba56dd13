// The product executable: it takes nothing from its command line and offers no control channel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "integration/support/host_process.hpp"
#include "integration/support/top_level_windows.hpp"
#include "integration/support/wait.hpp"

namespace dorvale::test_support {
namespace {

TEST(ProductExecutable, IgnoresTheHostsArgumentsAndOffersNoControlChannel) {
  const char* product = std::getenv("DORVALE_EXECUTABLE");
  ASSERT_TRUE(product != nullptr && *product != '\0') << "DORVALE_EXECUTABLE is not set";
  // The host's own arguments: a control channel, and a context failure.
  auto started = HostProcess::spawn(
      product, {.arguments = {"--fail-context"}, .environment = {}, .control_channel = true});
  ASSERT_TRUE(started) << started.error().text;
  HostProcess& app = started.value();

  // The product's main window on the screen means the start-up is done: a control channel
  // would have been listening, and its port written, before the event loop mapped the window.
  std::string problem;
  const bool shown = wait_until([&] {
    if (app.exit_status()) return true;
    const auto windows = top_level_windows();
    if (!windows) {
      problem = windows.error().text;
      return true;
    }
    for (const auto& window : windows.value()) {
      if (window.pid == app.pid() && window.viewable && window.title == "Dorvale") return true;
    }
    return false;
  });
  ASSERT_TRUE(problem.empty()) << problem;
  if (const auto status = app.exit_status()) {
    FAIL() << "the product ended (" << status->describe() << "):\n" << app.stderr_text();
  }
  ASSERT_TRUE(shown) << "the product's main window did not appear; its error stream:\n"
                     << app.stderr_text();
  EXPECT_FALSE(std::filesystem::exists(app.control_port_file()));
}

}  // namespace
}  // namespace dorvale::test_support
