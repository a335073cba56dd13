/*
 * Runs a line-based JSON script channel for the startup benchmark. `eval` stamps each request with
 * a fresh id and the constructor's extra fields, writes it whole, then reads lines through
 * `read_line` until an answer with the same id arrives. `read_line` keeps unread bytes in
 * `received_` across calls, so text after one newline waits for the next answer.
 * `connect_to_port_file` polls a file for a port number while the child runs, then opens a
 * loopback TCP connection there. Every wait is bounded by a steady-clock deadline.
 */
#include "script_channel.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <thread>

namespace dorvale::bench {

namespace {

using platform::Error;
using platform::Json;
using platform::Result;

// Pause between reads of the port file while it is absent, empty or holds no valid port.
constexpr auto PORT_FILE_PAUSE = std::chrono::milliseconds(5);

// Clamps to 0 so an expired deadline makes poll return at once; poll treats a negative timeout as
// waiting forever.
int milliseconds_until(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Loops because write may take only part of the text. An interrupted write is retried, and a zero
// or failing write ends with errno's text.
Result<void> write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written == -1 && errno == EINTR) continue;
    if (written <= 0) return Error{std::string("cannot send the request: ") + std::strerror(errno)};
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return platform::success();
}

}  // namespace

Result<Json> ScriptChannel::eval(std::string_view script,
                                 std::chrono::steady_clock::time_point deadline) {
  // Ids start at 1 and grow per request, so a late answer to an earlier request that timed out can
  // be told apart and skipped below.
  const std::int64_t id = next_id_++;
  // Starts from a copy of fields_ so the extra keys go into every request; id, op and script then
  // overwrite any keys of the same name.
  Json request = fields_;
  request["id"] = id;
  request["op"] = "eval";
  request["script"] = std::string(script);
  // The trailing newline ends the request line, matching the one-message-per-line framing of the
  // answers.
  if (auto sent = write_all(write_fd_, request.dump() + "\n"); !sent) return sent.error();
  for (;;) {
    auto line = read_line(deadline);
    if (!line) return line.error();
    // Parsed with exceptions off, so bad text becomes a discarded value instead of throwing.
    const Json answer = Json::parse(*line, nullptr, false);
    if (answer.is_discarded() || !answer.is_object()) return Error{"unreadable answer: " + *line};
    // An answer with a missing or different id belongs to another request and is dropped.
    if (answer.value("id", Json(nullptr)) != Json(id)) continue;
    // A missing "ok" counts as failure; a success without "value" yields null.
    if (answer.value("ok", false)) return answer.value("value", Json(nullptr));
    return Error{answer.value("error", std::string("the script failed"))};
  }
}

Result<std::string> ScriptChannel::read_line(std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    // A complete line already buffered is served before touching the descriptor; its newline is
    // consumed but not returned.
    if (const auto end = received_.find('\n'); end != std::string::npos) {
      std::string line = received_.substr(0, end);
      received_.erase(0, end + 1);
      return line;
    }
    pollfd fd{read_fd_, POLLIN, 0};
    const int ready = ::poll(&fd, 1, milliseconds_until(deadline));
    // On EINTR the loop computes the remaining time again from the deadline.
    if (ready == -1 && errno == EINTR) continue;
    if (ready == 0) return Error{"no answer before the deadline"};
    if (ready < 0) return Error{std::string("poll: ") + std::strerror(errno)};
    char buffer[4096];
    const ssize_t count = ::read(read_fd_, buffer, sizeof buffer);
    if (count == -1 && errno == EINTR) continue;
    // Zero bytes means end of stream: the peer closed before a full line arrived.
    if (count <= 0) return Error{"the channel closed before its answer"};
    received_.append(buffer, static_cast<std::size_t>(count));
  }
}

Result<FileDescriptor> connect_to_port_file(const std::filesystem::path& port_file,
                                            const ChildProcess& child,
                                            std::chrono::steady_clock::time_point deadline) {
  int port = 0;
  for (;;) {
    std::ifstream file(port_file);
    // The file may not exist yet or may be partly written; only a port from 1 to 65535 ends the
    // wait.
    if (file >> port && port > 0 && port < 65536) break;
    // Tested before the deadline, so a child that has already exited reports its own error.
    if (!child.running())
      return Error{"the application ended before it opened its control channel"};
    if (std::chrono::steady_clock::now() >= deadline) {
      return Error{"no control port in " + port_file.string() + " before the deadline"};
    }
    std::this_thread::sleep_for(PORT_FILE_PAUSE);
  }
  // SOCK_CLOEXEC keeps the socket from being inherited by processes started later.
  FileDescriptor socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (socket.get() < 0) return Error{std::string("socket: ") + std::strerror(errno)};
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return Error{std::string("cannot connect to the control channel: ") + std::strerror(errno)};
  }
  return socket;
}

}  // namespace dorvale::bench
