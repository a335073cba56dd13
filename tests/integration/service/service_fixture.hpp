#pragma once

// The application under the test host with its service window pointed at the imitation
// service site, and what the tests ask of it: commands called from the main page as the
// front end calls them, and scripts in the service window.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "integration/support/control_client.hpp"
#include "integration/support/fixture_server.hpp"
#include "integration/support/host_process.hpp"
#include "platform/json.hpp"
#include "platform/result.hpp"

namespace dorvale::test_support {

inline constexpr std::string_view SERVICE_WINDOW = "crowdworks-browser";

/// A script that calls a command through the page's bridge and answers how its promise settled:
/// {"resolved": value} or {"rejected": error text}.
std::string invoke_script(std::string_view command, const platform::Json& args);

class ServiceTest : public ::testing::Test {
 protected:
  /// Serves the imitation site, starts the host on it and waits for the main page's bridge.
  void SetUp() override;
  /// Starts the host on the site in `site_` and waits for the main page's bridge.
  void start_host();
  /// Files the host finds in its fresh config home (none unless a test says so).
  virtual std::vector<std::pair<std::filesystem::path, std::string>> config_files() const {
    return {};
  }

  /// Calls a command from the main page: {"resolved": value} or {"rejected": error text}.
  ScriptValue call(std::string_view command, const platform::Json& args = platform::Json::object());

  /// Captures the service page until `accept` holds for its summary (see CAPTURE_SUMMARY in
  /// the source) and answers that summary.
  platform::Result<ScriptValue> capture_until(
      const std::function<bool(const ScriptValue&)>& accept);

  /// Opens the timesheet page visible or hidden; without the session the page sends the
  /// window to the login page, whose link logs in and leads back. Answers once the service
  /// page is a timesheet page.
  void log_in(bool visible);

  /// The service window's entry of the host's window list (null when it is not open).
  ScriptValue service_window_entry();
  /// Evaluates `script` in the service window's bridge world until its value is `expected`.
  ::testing::AssertionResult service_window_shows(const std::string& script,
                                                  const ScriptValue& expected);
  /// Waits until the service window has loaded the page at `path` of the site.
  ::testing::AssertionResult service_page_loaded(const std::string& path);
  /// Waits until the service window's URL, as the native side knows it, is `url`.
  ::testing::AssertionResult service_window_reaches(const std::string& url);

  /// Evaluates in the service window; fails the test when the evaluation fails.
  ScriptValue in_service_window(World world, const std::string& script);

  /// Makes the main page record every payload of the login-state event, in order.
  void listen_to_login_state();
  /// Waits until the payloads recorded since `listen_to_login_state` are `expected`.
  ::testing::AssertionResult login_states_become(const ScriptValue& expected);

  std::optional<FixtureServer> site_;
  std::optional<HostProcess> host_;
  std::optional<ControlClient> client_;
};

}  // namespace dorvale::test_support
