#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "child_process.hpp"
#include "platform/json.hpp"
#include "platform/result.hpp"

namespace dorvale::bench {

/// Evaluates scripts in a window over a line channel: one JSON request per line,
/// {"id", "op": "eval", "script", ...}, answered by one line {"id", "ok", "value" | "error"}.
/// The test host's control channel and the bare window's standard input and output both speak
/// it. One request at a time.
class ScriptChannel {
 public:
  /// `fields` are added to every request (the test host wants the window and the world).
  ScriptChannel(int read_fd, int write_fd, platform::Json fields)
      : read_fd_(read_fd), write_fd_(write_fd), fields_(std::move(fields)) {}

  /// Runs `script` as the body of an async function and answers its awaited value.
  platform::Result<platform::Json> eval(std::string_view script,
                                        std::chrono::steady_clock::time_point deadline);

 private:
  platform::Result<std::string> read_line(std::chrono::steady_clock::time_point deadline);

  int read_fd_;
  int write_fd_;
  platform::Json fields_;
  std::int64_t next_id_ = 1;
  std::string received_;
};

/// Waits until `port_file` holds a port, then connects to 127.0.0.1 there. Gives up when
/// `child` ends first.
platform::Result<FileDescriptor> connect_to_port_file(
    const std::filesystem::path& port_file, const ChildProcess& child,
    std::chrono::steady_clock::time_point deadline);

}  // namespace dorvale::bench
