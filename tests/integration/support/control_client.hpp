#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>
#include "integration/support/file_descriptor.hpp"
#include "integration/support/host_process.hpp"

#include "platform/json.hpp"
#include "platform/result.hpp"

namespace dorvale::test_support {

/// Generous deadline for anything that waits on a real window: start-up, page loads, scripts.
inline constexpr std::chrono::milliseconds WINDOW_DEADLINE = std::chrono::seconds(60);

/// How the client's own failures begin (the connection, not the script, went wrong).
inline constexpr std::string_view CONTROL_CHANNEL_FAILURE = "control channel:";

/// A value answered over the control channel. Its objects have no key order: a script's value
/// crosses over from the web process, which does not keep the order, so comparisons of
/// answers ignore it.
using ScriptValue = nlohmann::json;

/// Where a script runs: the page's own world, or the bridge's world.
enum class World { Page, Bridge };

/// A client of the test host's control channel. One request at a time: each call sends one
/// request line and waits for the answer line with its id.
class ControlClient {
 public:
  /// Waits for the host's port file, then connects. Gives up when the host ends first or
  /// `timeout` runs out; the error then carries what the host wrote to its error stream.
  static platform::Result<ControlClient> connect(
      const HostProcess& host, std::chrono::milliseconds timeout = WINDOW_DEADLINE);
  /// Connects to a control channel on 127.0.0.1 at `port`.
  static platform::Result<ControlClient> connect_to_port(std::uint16_t port);

  /// Runs `script` as the body of an async function in the window's page or bridge world and
  /// answers its awaited value; a thrown error or a rejection answers its message as the error.
  platform::Result<ScriptValue> eval(std::string_view window, World world, std::string_view script,
                                     std::chrono::milliseconds timeout = WINDOW_DEADLINE);
  /// The application's windows: [{"label", "visible", "url"}, ...].
  platform::Result<ScriptValue> windows(std::chrono::milliseconds timeout = WINDOW_DEADLINE);
  /// Sends `request` (an object; its id is set here) and answers the answer's value.
  platform::Result<ScriptValue> request(platform::Json request, std::chrono::milliseconds timeout);

 private:
  explicit ControlClient(FileDescriptor socket) : socket_(std::move(socket)) {}
  platform::Result<std::string> read_line(std::chrono::steady_clock::time_point deadline);

  FileDescriptor socket_;
  std::int64_t next_id_ = 1;
  std::string received_;
};

}  // namespace dorvale::test_support
