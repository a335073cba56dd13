#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace dorvale::test_support {

/// Where a fixture server listens: an IPv4 address (a loopback one) and a port, 0 for an
/// ephemeral one.
struct ListenAddress {
  std::string address = "127.0.0.1";
  std::uint16_t port = 0;
};

/// A static HTTP/1.1 server, by default on 127.0.0.1 with an ephemeral port, running in a
/// thread of its own with its own main context. It serves the files of one folder (see
/// resolve_fixture_file) to GET and HEAD, answers 404 for anything else it cannot map, and
/// closes every connection after one answer. Two query parameters change the answer to a GET
/// or HEAD of any path: "status=204" answers "204 No Content", and "redirect=<target>" answers
/// "302 Found" with <target> (as written) as its Location. Stops when its owner goes.
class FixtureServer {
 public:
  static platform::Result<FixtureServer> start(std::filesystem::path root,
                                               ListenAddress where = {});
  /// Serves a folder of the repository's fixtures (DORVALE_FIXTURES_DIR/<folder>).
  static platform::Result<FixtureServer> start_fixtures(std::string_view folder,
                                                        ListenAddress where = {});

  FixtureServer(FixtureServer&&) noexcept;
  FixtureServer& operator=(FixtureServer&&) noexcept;
  FixtureServer(const FixtureServer&) = delete;
  FixtureServer& operator=(const FixtureServer&) = delete;
  ~FixtureServer();

  std::uint16_t port() const;
  /// "http://<address>:<port>" ("http://<address>" on port 80), without a trailing slash.
  std::string base_url() const;
  /// The base URL followed by `path` (which begins with "/").
  std::string url(std::string_view path) const;
  /// How many requests for `target` (a path with its query, as the request line wrote it) the
  /// server has answered so far; an answer counts once it has been sent.
  int answers(std::string_view target) const;

 private:
  struct State;
  explicit FixtureServer(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace dorvale::test_support
