/*
 * Listens on a loopback TCP port chosen by the system, publishes that port in a file, and creates
 * a ControlConnection for each incoming client. The server keeps only weak references to its
 * connections, which stay alive through their own pending operations. Destruction disconnects the
 * signal handler, stops listening and closes every connection that is still alive.
 */
#include "integration/host/control_server.hpp"

#include <fstream>
#include <string>
#include <system_error>
#include <utility>

#include "integration/host/control_connection.hpp"

namespace dorvale::test_host {

namespace {

using platform::Error;
using platform::Result;
using test_support::adopt;
using test_support::GErrorPtr;
using test_support::GObjectPtr;

// Writing to a ".tmp" file and renaming it means a reader never sees a partly written port file.
Result<void> write_port_file(const std::filesystem::path& port_file, std::uint16_t port) {
  std::filesystem::path temporary = port_file;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << port << '\n';
    out.close();
    // The stream state is checked after close, so a failed open, write or flush is reported.
    if (!out) return Error{"cannot write " + temporary.string()};
  }
  std::error_code error;
  std::filesystem::rename(temporary, port_file, error);
  if (error) return Error{"cannot rename to " + port_file.string() + ": " + error.message()};
  return platform::success();
}

}  // namespace

Result<std::unique_ptr<ControlServer>> ControlServer::start(
    std::shared_ptr<platform::AppHandle> app, const std::filesystem::path& port_file) {
  auto service = adopt(g_socket_service_new());
  const auto loopback = adopt(g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4));
  // Port 0 lets the system choose; the actual port is read back from the effective address.
  const auto address = adopt(g_inet_socket_address_new(loopback.get(), 0));
  GSocketAddress* raw_effective = nullptr;
  GError* raw_error = nullptr;
  if (!g_socket_listener_add_address(G_SOCKET_LISTENER(service.get()), address.get(),
                                     G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr,
                                     &raw_effective, &raw_error)) {
    const GErrorPtr error(raw_error);
    return Error{std::string("cannot listen on 127.0.0.1: ") + error->message};
  }
  const GObjectPtr<GSocketAddress> effective(raw_effective);
  const auto port = static_cast<std::uint16_t>(
      g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(effective.get())));

  auto server = std::make_unique<ControlServer>(Key{}, std::move(app), std::move(service), port);
  // The service starts before the port file is written, so once the file exists its port accepts
  // connections; if writing fails, the returned error destroys the server and stops it.
  g_socket_service_start(server->service_.get());
  if (auto written = write_port_file(port_file, port); !written) return written.error();
  return server;
}

ControlServer::ControlServer(Key, std::shared_ptr<platform::AppHandle> app,
                             GObjectPtr<GSocketService> service, std::uint16_t port)
    : app_(std::move(app)), service_(std::move(service)), port_(port) {
  // this is passed as user data; the destructor disconnects this handler first so no callback
  // reaches a freed server.
  incoming_handler_ =
      g_signal_connect(service_.get(), "incoming", G_CALLBACK(&ControlServer::on_incoming), this);
}

ControlServer::~ControlServer() {
  g_signal_handler_disconnect(service_.get(), incoming_handler_);
  g_socket_service_stop(service_.get());
  g_socket_listener_close(G_SOCKET_LISTENER(service_.get()));
  for (const auto& weak : connections_) {
    if (const auto connection = weak.lock()) connection->close();
  }
}

gboolean ControlServer::on_incoming(GSocketService*, GSocketConnection* connection, GObject*,
                                    gpointer self) {
  auto& server = *static_cast<ControlServer*>(self);
  // Expired entries are pruned on each new connection, so the list does not grow with every past
  // client.
  std::erase_if(server.connections_, [](const auto& weak) { return weak.expired(); });
  auto client = std::make_shared<ControlConnection>(
      server.app_, GObjectPtr<GSocketConnection>(G_SOCKET_CONNECTION(g_object_ref(connection))));
  server.connections_.push_back(client);
  client->start();
  // Returning TRUE marks the connection as handled.
  return TRUE;
}

}  // namespace dorvale::test_host
