/*
 * Offers two loopback fixtures for network tests. unused_port binds a socket to port 0 to learn an
 * ephemeral port number, then closes it. SilentServer listens on such a port, and accept_within
 * takes connections and keeps them open without ever reading from or writing to them, so clients
 * hang until they time out. The kept connections close when the server is destroyed.
 */
#include "integration/support/silent_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace dorvale::test_support {

std::uint16_t unused_port() {
  const FileDescriptor socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // Binding with sin_port 0 lets the kernel pick the port, and getsockname reads back which one it
  // picked.
  if (!socket.valid() || ::bind(socket.get(), reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return 0;
  }
  // Bound but never listening, and closed here: the port is free again.
  return ntohs(address.sin_port);
}

platform::Result<SilentServer> SilentServer::start() {
  FileDescriptor listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (!listener.valid() ||
      ::bind(listener.get(), reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(listener.get(), 16) != 0 ||
      ::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    // errno is the one left by whichever of the four calls failed.
    return platform::Error{std::string("cannot listen on 127.0.0.1: ") + std::strerror(errno)};
  }
  return SilentServer(std::move(listener), ntohs(address.sin_port));
}

std::string SilentServer::url(std::string_view scheme, std::string_view path) const {
  return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

bool SilentServer::accept_within(std::chrono::milliseconds deadline) {
  pollfd ready{listener_.get(), POLLIN, 0};
  // poll returns 0 on timeout and -1 on error, and both give false. A negative count makes poll
  // wait without limit.
  if (::poll(&ready, 1, static_cast<int>(deadline.count())) != 1) return false;
  FileDescriptor connection(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
  if (!connection.valid()) return false;
  // Keeping the fd is what leaves the peer with an open but silent connection.
  connections_.push_back(std::move(connection));
  return true;
}

}  // namespace dorvale::test_support
