#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "integration/support/gobject_ptr.hpp"
#include "platform/app_handle.hpp"
#include "platform/result.hpp"

namespace dorvale::test_host {

class ControlConnection;

/// The test host's control channel: a TCP server on 127.0.0.1 with an ephemeral port, served
/// on the main context; each connection sends request lines and receives answer lines (see
/// control_requests.hpp).
class ControlServer {
 public:
  /// Starts listening on the calling thread's default main context (the main thread's) and
  /// then writes the port, in decimal with a line feed, to `port_file`: first to a temporary
  /// name beside it, then renamed, so a reader never sees a partial file.
  static platform::Result<std::unique_ptr<ControlServer>> start(
      std::shared_ptr<platform::AppHandle> app, const std::filesystem::path& port_file);

  ~ControlServer();
  ControlServer(const ControlServer&) = delete;
  ControlServer& operator=(const ControlServer&) = delete;

  std::uint16_t port() const { return port_; }

 private:
  struct Key {};

 public:
  /// Use `start`.
  ControlServer(Key, std::shared_ptr<platform::AppHandle> app,
                test_support::GObjectPtr<GSocketService> service, std::uint16_t port);

 private:
  static gboolean on_incoming(GSocketService* service, GSocketConnection* connection,
                              GObject* source, gpointer self);

  std::shared_ptr<platform::AppHandle> app_;
  test_support::GObjectPtr<GSocketService> service_;
  std::uint16_t port_;
  gulong incoming_handler_ = 0;
  std::vector<std::weak_ptr<ControlConnection>> connections_;
};

}  // namespace dorvale::test_host
