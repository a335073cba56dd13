/*
 * Tests is_https_url and the curl-backed fetcher: other schemes are refused before any connection,
 * an unreachable server gives an error naming the URL, and a stop ends a transfer both while it
 * waits on a server and before it starts. SilentServer gives the stop tests a loopback listener
 * that accepts and never answers, so only the stop can end the handshake within the test's
 * deadlines.
 */
#include "platform/plugins/https_fetcher.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/oneshot.hpp"

using dorvale::platform::plugins::FetchLimits;
using dorvale::platform::plugins::is_https_url;
using dorvale::platform::plugins::make_curl_fetcher;

namespace {

using namespace std::chrono_literals;
using dorvale::platform::Result;
using dorvale::platform::runtime::make_oneshot;
using dorvale::platform::runtime::RecvStatus;

/// A server on 127.0.0.1 that accepts connections and never sends a byte: a TLS handshake with
/// it waits until the client gives up.
class SilentServer {
 public:
  SilentServer() : listener_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    // The zeroed address leaves port 0, so bind takes a free port that getsockname reads back into
    // port_.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 8) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      // Records the failure; port_ stays 0.
      ADD_FAILURE() << "cannot listen on 127.0.0.1";
      return;
    }
    port_ = ntohs(address.sin_port);
  }
  ~SilentServer() {
    for (const int connection : connections_) ::close(connection);
    if (listener_ >= 0) ::close(listener_);
  }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;

  std::string url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/latest.json"; }

  /// Takes the next connection; false when none came within `deadline`.
  bool accept_within(std::chrono::milliseconds deadline) {
    // With a 0 ms deadline poll only checks whether a connection is already queued.
    pollfd ready{listener_, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(deadline.count())) != 1) return false;
    const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) return false;
    connections_.push_back(connection);
    return true;
  }

 private:
  int listener_;
  int port_ = 0;
  std::vector<int> connections_;
};

TEST(HttpsFetcher, RecognisesHttpsUrls) {
  // The scheme is matched without regard to case; a missing host, a single slash, a leading space
  // and a longer scheme name are refused.
  for (const std::string url : {"https://updates.example/latest.json", "HTTPS://Example.com/"}) {
    EXPECT_TRUE(is_https_url(url)) << url;
  }
  for (const std::string url :
       {"http://updates.example/latest.json", "https://", "https:/x", "ftp://updates.example/",
        "file:///etc/passwd", " https://x", "httpsx://y", ""}) {
    EXPECT_FALSE(is_https_url(url)) << url;
  }
}

TEST(HttpsFetcher, RefusesEveryOtherSchemeBeforeConnecting) {
  const auto fetcher = make_curl_fetcher("Dorvale/test");
  for (const std::string url :
       {"http://127.0.0.1:1/latest.json", "file:///etc/hostname", "ftp://127.0.0.1:1/x"}) {
    SCOPED_TRACE(url);
    auto body = fetcher->get(url, FetchLimits{}, {});
    ASSERT_FALSE(body);
    EXPECT_EQ(body.error().text, "refused to download " + url + ": only https is allowed");
  }
}

TEST(HttpsFetcher, AnUnreachableServerIsAnErrorNamingTheUrl) {
  const auto fetcher = make_curl_fetcher("Dorvale/test");
  const std::string url = "https://127.0.0.1:1/latest.json";
  auto body = fetcher->get(url, FetchLimits{2s, 5s, 1024}, {});
  ASSERT_FALSE(body);
  // Only the prefix is fixed; the reason after it is left to the transfer.
  EXPECT_EQ(body.error().text.rfind("cannot download " + url + ": ", 0), 0u) << body.error().text;
}

TEST(HttpsFetcher, AStopAbortsATransferThatWaitsForTheServer) {
  SilentServer server;
  const auto fetcher = make_curl_fetcher("Dorvale/test");
  // Time-outs far beyond the test's deadline: only the stop can end the transfer in time.
  const FetchLimits limits{30s, 30s, 1024};
  std::stop_source stop;
  auto [sender, receiver] = make_oneshot<Result<std::vector<std::uint8_t>>>();
  // The fetch runs on its own thread and hands its result through the oneshot, so the test can
  // wait for it with a deadline.
  std::thread fetching([&, answer = std::move(sender)]() mutable {
    std::move(answer).send(fetcher->get(server.url(), limits, stop.get_token()));
  });
  // Waits until the fetcher has connected, so the stop lands on a transfer under way; the stop is
  // requested even if it never connected, so the thread can finish.
  const bool connected = server.accept_within(10s);
  stop.request_stop();
  const auto answer = receiver.wait_until(std::chrono::steady_clock::now() + 10s);
  // Joined before any ASSERT can return, since destroying a joinable std::thread ends the program.
  fetching.join();

  ASSERT_TRUE(connected) << "the fetcher never connected";
  ASSERT_EQ(answer.status, RecvStatus::Value);
  ASSERT_FALSE(*answer.value);
  EXPECT_EQ(answer.value->error().text,
            "cannot download " + server.url() + ": the application is ending");
}

TEST(HttpsFetcher, AStopRequestedBeforeTheTransferAnswersAtOnce) {
  SilentServer server;
  const auto fetcher = make_curl_fetcher("Dorvale/test");
  std::stop_source stop;
  stop.request_stop();
  auto body = fetcher->get(server.url(), FetchLimits{30s, 30s, 1024}, stop.get_token());
  ASSERT_FALSE(body);
  EXPECT_EQ(body.error().text, "cannot download " + server.url() + ": the application is ending");
  // No connection is queued on the listener, so the fetcher gave up without connecting.
  EXPECT_FALSE(server.accept_within(0ms)) << "it connected all the same";
}

}  // namespace
