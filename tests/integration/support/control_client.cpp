/*
 * Client side of the test host's control channel: JSON objects, one per line, over a loopback TCP
 * socket. connect polls for the port file the host writes and then hands the port to
 * connect_to_port. eval and windows build request objects, and request tags each one with a rising
 * id, sends it in full and reads answer lines until one carries that id. read_line keeps any bytes
 * past the first newline in received_, so answers that arrive together are handed out one per
 * call. Only one request is in flight per client at a time.
 */
#include "integration/support/control_client.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

namespace dorvale::test_support {

namespace {

using platform::Error;
using platform::Json;
using platform::Result;
using Clock = std::chrono::steady_clock;

constexpr auto POLL_INTERVAL = std::chrono::milliseconds(50);

/// The port in the file, once the host has written it whole.
std::optional<std::uint16_t> read_port_file(const std::filesystem::path& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::string text;
  std::getline(in, text);
  std::uint16_t port = 0;
  // The whole line must be digits forming a nonzero port that fits in 16 bits. An empty file,
  // trailing text or "70000" all give nothing, so the caller keeps polling.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (error != std::errc() || end != text.data() + text.size() || port == 0) return std::nullopt;
  return port;
}

Error host_ended(const HostProcess& host, const ExitStatus& status) {
  return Error{"the host ended (" + status.describe() +
               ") before its control channel was up; its error stream:\n" + host.stderr_text()};
}

int milliseconds_until(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  // Clamped at zero so an expired deadline makes poll return at once; a negative timeout would
  // make poll block without limit.
  return static_cast<int>(std::max<std::int64_t>(0, left.count()));
}

}  // namespace

Result<ControlClient> ControlClient::connect(const HostProcess& host,
                                             std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    // The port file is checked before the exit status, so a host that wrote its port and then
    // ended still gets a connection attempt rather than an immediate error.
    if (const auto port = read_port_file(host.control_port_file())) return connect_to_port(*port);
    if (const auto status = host.exit_status()) return host_ended(host, *status);
    if (Clock::now() >= deadline) {
      return Error{"the host's control channel was not up in time; its error stream:\n" +
                   host.stderr_text()};
    }
    // Sleeps between checks so waiting on the port file does not spin; the deadline is checked
    // only once per pass.
    std::this_thread::sleep_for(POLL_INTERVAL);
  }
}

Result<ControlClient> ControlClient::connect_to_port(std::uint16_t port) {
  // SOCK_CLOEXEC keeps this descriptor from being inherited by programs started with exec.
  FileDescriptor socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket.valid()) return Error{std::string("socket: ") + std::strerror(errno)};
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return Error{"cannot connect to 127.0.0.1:" + std::to_string(port) + ": " +
                 std::strerror(errno)};
  }
  return ControlClient(std::move(socket));
}

Result<ScriptValue> ControlClient::eval(std::string_view window, World world,
                                        std::string_view script,
                                        std::chrono::milliseconds timeout) {
  return request(Json{{"op", "eval"},
                      {"window", window},
                      {"world", world == World::Page ? "page" : "bridge"},
                      {"script", script}},
                 timeout);
}

Result<ScriptValue> ControlClient::windows(std::chrono::milliseconds timeout) {
  return request(Json{{"op", "windows"}}, timeout);
}

Result<ScriptValue> ControlClient::request(Json request, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  // Each request takes the next id. An answer to an earlier request that timed out on this side
  // carries an older id and is skipped below instead of being taken for this one.
  const std::int64_t id = next_id_++;
  request["id"] = id;
  const std::string line = request.dump() + "\n";
  std::size_t sent = 0;
  while (sent < line.size()) {
    // send may write only part of the line, so the loop resumes at sent. MSG_NOSIGNAL turns a
    // closed peer into an EPIPE error instead of a SIGPIPE that would end the test process.
    const ssize_t count =
        ::send(socket_.get(), line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
    if (count == -1 && errno == EINTR) continue;
    if (count <= 0) return Error{std::string("control channel: send: ") + std::strerror(errno)};
    sent += static_cast<std::size_t>(count);
  }
  for (;;) {
    auto answer_line = read_line(deadline);
    if (!answer_line) return answer_line.error();
    // Parsing with no callback and exceptions off yields a discarded value on malformed JSON
    // instead of throwing, so a garbled line becomes an ordinary Error.
    const ScriptValue answer = ScriptValue::parse(answer_line.value(), nullptr, false);
    if (answer.is_discarded() || !answer.is_object()) {
      return Error{"control channel: not a JSON answer: " + answer_line.value()};
    }
    // An answer to an earlier request that timed out on this side is skipped.
    if (answer.value("id", ScriptValue()) != ScriptValue(id)) continue;
    // A missing "ok" counts as failure. A successful answer without "value" yields a null
    // ScriptValue.
    if (answer.value("ok", false)) return answer.value("value", ScriptValue());
    const auto error = answer.find("error");
    if (error == answer.end() || !error->is_string()) {
      return Error{"control channel: a failure without text: " + answer_line.value()};
    }
    return Error{error->get<std::string>()};
  }
}

Result<std::string> ControlClient::read_line(Clock::time_point deadline) {
  for (;;) {
    // Bytes after the first newline stay in received_ and are returned by the next call before the
    // socket is read again.
    if (const auto end = received_.find('\n'); end != std::string::npos) {
      std::string line = received_.substr(0, end);
      received_.erase(0, end + 1);
      return line;
    }
    pollfd fd{socket_.get(), POLLIN, 0};
    // Every pass uses the same deadline, so the total wait across several partial reads stays
    // within the request's timeout.
    const int ready = ::poll(&fd, 1, milliseconds_until(deadline));
    if (ready == -1 && errno == EINTR) continue;
    if (ready == 0) return Error{"control channel: no answer in time"};
    if (ready < 0) return Error{std::string("control channel: poll: ") + std::strerror(errno)};
    char buffer[65536];
    const ssize_t count = ::recv(socket_.get(), buffer, sizeof buffer, 0);
    if (count == -1 && errno == EINTR) continue;
    // recv returning 0 is an orderly shutdown by the host; no more answers can arrive on this
    // socket.
    if (count == 0) return Error{"control channel: the host closed the connection"};
    if (count < 0) return Error{std::string("control channel: recv: ") + std::strerror(errno)};
    received_.append(buffer, static_cast<std::size_t>(count));
  }
}

}  // namespace dorvale::test_support
