/*
 * Runs a small static HTTP/1.1 server on a thread of its own, with a private GLib main context and
 * a threaded socket service. start spawns that thread, which binds the listener and reports the
 * bound port, or an error, through a promise that start waits on. Each accepted connection is
 * handled on a service worker thread by serve_connection, which reads one request head, builds a
 * Response with answer, writes it and closes the connection. The Site, holding the root and
 * per-target answer counts, is shared by shared_ptr between the owner and the signal handler.
 * Destroying State queues a loop quit and joins the thread.
 */
#include "integration/support/fixture_server.hpp"

#include <gio/gio.h>

#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <utility>

#include "integration/support/fixture_paths.hpp"
#include "integration/support/gobject_ptr.hpp"

namespace dorvale::test_support {

namespace {

using platform::Error;
using platform::Result;

/// Connections served at the same time (the web view opens several, some of them idle).
constexpr int MAX_CONNECTIONS = 32;
/// A connection that sends nothing for this long is dropped.
constexpr guint IDLE_SECONDS = 30;
// A connection whose head grows past this size without a blank line is closed without an answer.
constexpr std::size_t MAX_REQUEST_HEAD = 64 * 1024;

// Per-server data read by worker threads through a const Site. The counts are mutable and guarded
// by the mutex, since several connections can finish at the same time.
struct Site {
  std::filesystem::path root;
  /// The request targets answered so far, each with its count.
  mutable std::mutex answered_mutex;
  // std::less<> lets answers() look up a string_view without first building a std::string.
  mutable std::map<std::string, int, std::less<>> answered;

  void count_answer(std::string_view target) const {
    const std::lock_guard lock(answered_mutex);
    ++answered[std::string(target)];
  }
  int answers(std::string_view target) const {
    const std::lock_guard lock(answered_mutex);
    const auto found = answered.find(target);
    return found != answered.end() ? found->second : 0;
  }
};

struct Response {
  int status = 200;
  std::string content_type;
  std::string body;
  std::string extra_headers;  // each line ends in CRLF
};

const char* status_text(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 204:
      return "No Content";
    case 302:
      return "Found";
    case 400:
      return "Bad Request";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    default:
      return "Internal Server Error";
  }
}

Response plain(int status) {
  // The body is the reason phrase and a newline; for example, 404 gives "Not Found\n".
  return {status, "text/plain; charset=utf-8", std::string(status_text(status)) + "\n", {}};
}

std::optional<std::string> read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Only a hard read error (badbit) rejects the content; reaching the end of the file is the
  // expected way the read stops.
  if (in.bad()) return std::nullopt;
  return content;
}

/// The target of a request line "METHOD TARGET VERSION" (empty when the line has no target).
std::string_view request_target(std::string_view request_line) {
  const auto first_space = request_line.find(' ');
  // If the first find fails, npos + 1 wraps to 0 and the second find searches from the start; the
  // npos check below still rejects such a line.
  const auto second_space = request_line.find(' ', first_space + 1);
  if (first_space == std::string_view::npos || second_space == std::string_view::npos) return {};
  return request_line.substr(first_space + 1, second_space - first_space - 1);
}

/// The answer to a request line "METHOD TARGET VERSION".
Response answer(const Site& site, std::string_view request_line, bool& head_only) {
  const auto first_space = request_line.find(' ');
  const auto second_space = request_line.find(' ', first_space + 1);
  if (first_space == std::string_view::npos || second_space == std::string_view::npos) {
    return plain(400);
  }
  const std::string_view method = request_line.substr(0, first_space);
  const std::string_view target =
      request_line.substr(first_space + 1, second_space - first_space - 1);
  // Set before any early return below, so a HEAD that is answered with 204, 302 or 404 also goes
  // out without a body.
  head_only = method == "HEAD";
  if (method != "GET" && method != "HEAD") return plain(405);
  // These query checks come before any file lookup, so they apply to every path, whether a file
  // exists there or not.
  if (query_value(target, "status") == "204") return {204, "text/plain; charset=utf-8", "", ""};
  if (const auto location = query_value(target, "redirect")) {
    // The location is copied as written, without decoding, and ends in CRLF as extra_headers
    // requires.
    return {302, "text/plain; charset=utf-8", "", "Location: " + std::string(*location) + "\r\n"};
  }
  const auto file = resolve_fixture_file(site.root, target);
  if (!file) return plain(404);
  auto content = read_file(*file);
  if (!content) return plain(404);
  Response response{200, content_type_for(*file), std::move(content).value(), ""};
  if (asks_for_attachment(target)) {
    // The file name comes from the resolved file, so "/docs?disposition=attachment" served from
    // docs/index.html names "index.html".
    response.extra_headers +=
        "Content-Disposition: attachment; filename=\"" + file->filename().string() + "\"\r\n";
  }
  if (asks_for_own_scripts_only(target)) {
    response.extra_headers += "Content-Security-Policy: script-src 'self'\r\n";
  }
  return response;
}

void serve_connection(const Site& site, GSocketConnection* connection) {
  // Reads that wait longer than IDLE_SECONDS fail, so an idle connection gives its worker thread
  // back instead of holding it.
  g_socket_set_timeout(g_socket_connection_get_socket(connection), IDLE_SECONDS);
  GInputStream* input = g_io_stream_get_input_stream(G_IO_STREAM(connection));
  GOutputStream* output = g_io_stream_get_output_stream(G_IO_STREAM(connection));

  std::string head;
  char buffer[4096];
  // Reads only until the blank line ending the head. Any request body is left unread, since only
  // GET and HEAD are served.
  while (head.find("\r\n\r\n") == std::string::npos) {
    // The size is checked before each read, so the head can exceed MAX_REQUEST_HEAD by at most one
    // buffer.
    if (head.size() > MAX_REQUEST_HEAD) return;
    const gssize count = g_input_stream_read(input, buffer, sizeof buffer, nullptr, nullptr);
    // A count of 0 is end of stream, and -1 is an error or the idle timeout. Either way the
    // connection ends without an answer and without being counted.
    if (count <= 0) return;
    head.append(buffer, static_cast<std::size_t>(count));
  }

  bool head_only = false;
  // The loop above guarantees "\r\n\r\n" is present, so this find always stops at the end of the
  // request line.
  const std::string_view request_line = std::string_view(head).substr(0, head.find("\r\n"));
  const Response response = answer(site, request_line, head_only);
  std::string message =
      "HTTP/1.1 " + std::to_string(response.status) + " " + status_text(response.status) + "\r\n" +
      "Content-Type: " + response.content_type + "\r\n" +
      "Content-Length: " + std::to_string(response.body.size()) + "\r\n" + response.extra_headers +
      "Cache-Control: no-store\r\n"
      "Connection: close\r\n\r\n";
  if (!head_only) message += response.body;
  // Write and close errors are ignored (null GError), so a peer that went away still gets counted
  // below.
  g_output_stream_write_all(output, message.data(), message.size(), nullptr, nullptr, nullptr);
  g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
  // Counted after the write and close, so answers() sees a request only once its answer is out.
  // The key is the raw target, for example "/page?status=204", or "" for a line without a target.
  site.count_answer(request_target(request_line));
}

gboolean on_run(GThreadedSocketService*, GSocketConnection* connection, GObject*, gpointer site) {
  // The user data is a heap-allocated shared_ptr, so the Site stays alive for as long as the
  // handler is connected. Returning TRUE marks the connection as handled.
  serve_connection(**static_cast<std::shared_ptr<const Site>*>(site), connection);
  return TRUE;
}

void release_site(gpointer site, GClosure*) {
  // Deletes the heap shared_ptr given to g_signal_connect_data when the handler is disconnected,
  // dropping the handler's reference to the Site.
  std::unique_ptr<std::shared_ptr<const Site>> owned(
      static_cast<std::shared_ptr<const Site>*>(site));
}

}  // namespace

struct FixtureServer::State {
  std::shared_ptr<const Site> site;
  GMainContextPtr context{g_main_context_new()};
  std::unique_ptr<GMainLoop, decltype(&g_main_loop_unref)> loop{
      g_main_loop_new(context.get(), FALSE), &g_main_loop_unref};
  std::string listen_address;
  std::uint16_t port = 0;
  std::thread thread;

  State() = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  ~State() {
    // When no thread was ever started there is no loop to stop and nothing to join.
    if (!thread.joinable()) return;
    // Queued on the server's context, so it also ends a loop that has not started running yet.
    g_main_context_invoke(
        context.get(),
        [](gpointer running) -> gboolean {
          g_main_loop_quit(static_cast<GMainLoop*>(running));
          return G_SOURCE_REMOVE;
        },
        loop.get());
    // Waits for serve to stop the service, close the listener and pop the context before the loop
    // and context are released.
    thread.join();
  }

  void serve(const ListenAddress& where, std::promise<Result<std::uint16_t>> ready) {
    // Made this thread's default so the socket service attaches its sources to this context, which
    // the loop below runs, rather than to the global default context.
    g_main_context_push_thread_default(context.get());
    {
      const auto service = adopt(g_threaded_socket_service_new(MAX_CONNECTIONS));
      const auto host = adopt(g_inet_address_new_from_string(where.address.c_str()));
      if (!host) {
        // Each early failure fulfils the promise, so start never waits forever for a server that
        // could not listen.
        ready.set_value(Error{"fixture server: not an IP address: " + where.address});
        g_main_context_pop_thread_default(context.get());
        return;
      }
      const auto address = adopt(g_inet_socket_address_new(host.get(), where.port));
      // Receives the address actually bound, which carries the real port when where.port is 0.
      GSocketAddress* raw_effective = nullptr;
      GError* raw_error = nullptr;
      if (!g_socket_listener_add_address(G_SOCKET_LISTENER(service.get()), address.get(),
                                         G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr,
                                         &raw_effective, &raw_error)) {
        const GErrorPtr error(raw_error);
        ready.set_value(Error{std::string("fixture server: cannot listen: ") + error->message});
        g_main_context_pop_thread_default(context.get());
        return;
      }
      const GObjectPtr<GSocketAddress> effective(raw_effective);
      g_signal_connect_data(service.get(), "run", G_CALLBACK(on_run),
                            std::make_unique<std::shared_ptr<const Site>>(site).release(),
                            release_site, GConnectFlags{});
      g_socket_service_start(G_SOCKET_SERVICE(service.get()));
      // The port is reported only after the service has started, so start returns with the server
      // already accepting connections.
      ready.set_value(static_cast<std::uint16_t>(
          g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(effective.get()))));
      g_main_loop_run(loop.get());
      // Reached once the destructor's queued quit ends the loop: the service stops taking
      // connections, and its listening sockets are closed.
      g_socket_service_stop(G_SOCKET_SERVICE(service.get()));
      g_socket_listener_close(G_SOCKET_LISTENER(service.get()));
    }
    g_main_context_pop_thread_default(context.get());
  }
};

Result<FixtureServer> FixtureServer::start(std::filesystem::path root, ListenAddress where) {
  auto site = std::make_shared<Site>();
  site->root = std::move(root);
  auto state = std::make_unique<State>();
  state->site = std::move(site);
  state->listen_address = where.address;
  std::promise<Result<std::uint16_t>> ready;
  auto port = ready.get_future();
  State* raw = state.get();
  // The lambda captures a raw State pointer. The State is heap-allocated, so its address does not
  // change when the FixtureServer that owns it is moved.
  state->thread = std::thread(
      [raw, where, ready = std::move(ready)]() mutable { raw->serve(where, std::move(ready)); });
  // Blocks until serve reports. On failure the state is destroyed on return; serve has already
  // returned, so the destructor's join completes.
  auto listening = port.get();
  if (!listening) return listening.error();
  state->port = listening.value();
  return FixtureServer(std::move(state));
}

Result<FixtureServer> FixtureServer::start_fixtures(std::string_view folder, ListenAddress where) {
  const char* fixtures = std::getenv("DORVALE_FIXTURES_DIR");
  // An empty value is treated the same as an unset variable.
  if (fixtures == nullptr || *fixtures == '\0') {
    return Error{"DORVALE_FIXTURES_DIR is not set (the tests get it when CTest runs them)"};
  }
  return start(std::filesystem::path(fixtures) / std::string(folder), std::move(where));
}

FixtureServer::FixtureServer(std::unique_ptr<State> state) : state_(std::move(state)) {}
FixtureServer::FixtureServer(FixtureServer&&) noexcept = default;
FixtureServer& FixtureServer::operator=(FixtureServer&&) noexcept = default;
FixtureServer::~FixtureServer() = default;

std::uint16_t FixtureServer::port() const { return state_->port; }

std::string FixtureServer::base_url() const {
  constexpr std::uint16_t HTTP_PORT = 80;
  // Port 80 is the HTTP default, so it is left out of the URL.
  if (state_->port == HTTP_PORT) return "http://" + state_->listen_address;
  return "http://" + state_->listen_address + ":" + std::to_string(state_->port);
}

std::string FixtureServer::url(std::string_view path) const {
  return base_url() + std::string(path);
}

int FixtureServer::answers(std::string_view target) const { return state_->site->answers(target); }

}  // namespace dorvale::test_support
