#include "test_http_server.hpp"

#include <string>
#include <utility>

namespace dorvale::platform::testing {

using platform::adopt;

TestHttpServer::TestHttpServer(std::map<std::string, TestPage> pages)
    : site_(std::make_shared<Site>()) {
  site_->pages = std::move(pages);
  // At most 8 connections are handled at the same time, each on a thread from GIO's pool.
  service_ = adopt(g_threaded_socket_service_new(8));
  // Port 0 asks the system for any free port; the port actually assigned is read back from `bound`
  // below.
  const auto address = adopt(g_inet_socket_address_new_from_string("127.0.0.1", 0));
  GSocketAddress* bound = nullptr;
  // The address in effect, carrying the real port, is returned through `bound` as a new reference,
  // which `adopt` then owns.
  g_socket_listener_add_address(G_SOCKET_LISTENER(service_.get()), address.get(),
                                G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr, &bound,
                                nullptr);
  const auto bound_address = adopt(bound);
  const auto port =
      std::to_string(g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound_address.get())));
  origin_ = "http://127.0.0.1:" + port;
  other_origin_ = "http://localhost:" + port;
  // Each handler run keeps the site alive through the signal's closure.
  auto site = std::make_unique<std::shared_ptr<Site>>(site_);
  // The user data is a heap-allocated shared_ptr copy, so a handler still running after the server
  // object is gone still reaches a live Site; the destroy notify deletes that copy when the signal
  // closure is freed.
  g_signal_connect_data(
      service_.get(), "run", G_CALLBACK(&TestHttpServer::serve),
      platform::to_user_data(std::move(site)),
      [](gpointer data, GClosure*) { platform::reclaim<std::shared_ptr<Site>>(data); },
      GConnectFlags{});
  // Starting comes last, so the handler is attached before any connection can be accepted.
  g_socket_service_start(service_.get());
}

TestHttpServer::~TestHttpServer() {
  // Stopping alone leaves the listening socket open; closing the listener releases the port.
  g_socket_service_stop(service_.get());
  g_socket_listener_close(G_SOCKET_LISTENER(service_.get()));
}

int TestHttpServer::hits(const std::string& path) const {
  std::lock_guard lock(site_->mutex);
  const auto found = site_->hits.find(path);
  // A path that was never requested answers 0, and `find` leaves the map unchanged.
  return found == site_->hits.end() ? 0 : found->second;
}

// Returning TRUE marks the connection as handled, so no other "run" handler takes it.
gboolean TestHttpServer::serve(GThreadedSocketService*, GSocketConnection* connection, GObject*,
                               gpointer data) {
  Site& site = **static_cast<std::shared_ptr<Site>*>(data);
  GInputStream* input = g_io_stream_get_input_stream(G_IO_STREAM(connection));
  GOutputStream* output = g_io_stream_get_output_stream(G_IO_STREAM(connection));
  const auto lines = adopt(g_data_input_stream_new(input));
  // ANY accepts both CRLF and LF, so no trailing '\r' is left on a line and the blank line that
  // ends the headers reads as empty.
  g_data_input_stream_set_newline_type(lines.get(), G_DATA_STREAM_NEWLINE_TYPE_ANY);

  const std::string request_line =
      platform::take_string(g_data_input_stream_read_line(lines.get(), nullptr, nullptr, nullptr));
  for (;;) {  // the headers are not needed
    const std::string header = platform::take_string(
        g_data_input_stream_read_line(lines.get(), nullptr, nullptr, nullptr));
    // The blank line after the headers ends the loop; the body of a request is never read.
    if (header.empty()) break;
  }
  // "GET /path?query HTTP/1.1"
  const auto first_space = request_line.find(' ');
  // For "GET /a?b=1 HTTP/1.1", first_space is 3 and second_space is 10, so substr(4, 6) gives
  // "/a?b=1". When there is no second space, the length wraps to a huge value and substr takes the
  // rest of the line.
  const auto second_space = request_line.find(' ', first_space + 1);
  std::string path = first_space == std::string::npos
                         ? std::string()
                         : request_line.substr(first_space + 1, second_space - first_space - 1);
  // "/a?b=1" becomes "/a"; with neither '?' nor '#', find_first_of gives npos and the whole path
  // is kept.
  path = path.substr(0, path.find_first_of("?#"));

  TestPage page("404 Not Found", "text/html; charset=utf-8", "", "not found");
  {
    std::lock_guard lock(site.mutex);
    // Every request is counted, 404s included, and the pages are looked up under the same lock.
    ++site.hits[path];
    if (const auto found = site.pages.find(path); found != site.pages.end()) page = found->second;
  }
  // Extra header lines must each end in CRLF to fit between Content-Type and Content-Length.
  // Content-Length counts the body's bytes, not its characters. "Connection: close" matches
  // closing the stream right after the write.
  const std::string response = "HTTP/1.1 " + page.status +
                               "\r\nContent-Type: " + page.content_type + "\r\n" + page.headers +
                               "Content-Length: " + std::to_string(page.body.size()) +
                               "\r\nConnection: close\r\n\r\n" + page.body;
  g_output_stream_write_all(output, response.data(), response.size(), nullptr, nullptr, nullptr);
  g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
  return TRUE;
}

}  // namespace dorvale::platform::testing
