#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "integration/support/file_descriptor.hpp"
#include "platform/result.hpp"

namespace dorvale::test_support {

/// A port of 127.0.0.1 on which nothing listens (one that was free a moment ago): a connection
/// to it is refused. 0 when no port could be found.
std::uint16_t unused_port();

/// A server on 127.0.0.1 with an ephemeral port that accepts connections and never sends a
/// byte: whatever the client asks (an HTTP request, a TLS handshake) waits until it gives up.
/// The connections stay open until the server goes.
class SilentServer {
 public:
  static platform::Result<SilentServer> start();

  std::uint16_t port() const { return port_; }
  /// `scheme` "://127.0.0.1:<port>" followed by `path` (which begins with "/").
  std::string url(std::string_view scheme, std::string_view path) const;

  /// Takes the next connection; false when none came within `deadline`.
  bool accept_within(std::chrono::milliseconds deadline);

 private:
  SilentServer(FileDescriptor listener, std::uint16_t port)
      : listener_(std::move(listener)), port_(port) {}

  FileDescriptor listener_;
  std::uint16_t port_ = 0;
  std::vector<FileDescriptor> connections_;
};

}  // namespace dorvale::test_support
