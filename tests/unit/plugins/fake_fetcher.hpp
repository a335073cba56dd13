/*
 * Answers HttpsFetcher downloads in tests from a table of bodies and errors keyed by URL, records
 * each URL and FetchLimits asked for, and can run a hook in the middle of every download.
 */
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/plugins/https_fetcher.hpp"

namespace dorvale::test {

/// Answers downloads from a table; records what was asked for.
class FakeFetcher final : public platform::plugins::HttpsFetcher {
 public:
  void serve(const std::string& url, const std::string& body) {
    // Replaces any earlier answer for the same URL; fail does the same.
    responses_.insert_or_assign(url, std::vector<std::uint8_t>(body.begin(), body.end()));
  }
  void fail(const std::string& url, const std::string& error) {
    responses_.insert_or_assign(url, platform::Error{error});
  }

  platform::Result<std::vector<std::uint8_t>> get(const std::string& url,
                                                  const platform::plugins::FetchLimits& limits,
                                                  std::stop_token /*stop*/) override {
    // Recorded before the lookup, so unknown and failing URLs appear too; the stop token is
    // ignored.
    requested.push_back(url);
    requested_limits.push_back(limits);
    if (during_get) during_get();
    const auto it = responses_.find(url);
    if (it == responses_.end()) {
      return platform::Error{"cannot download " + url + ": the server answered HTTP status 404"};
    }
    return it->second;
  }

  /// Runs inside every download, as whatever happens while it is under way.
  std::function<void()> during_get;
  std::vector<std::string> requested;
  std::vector<platform::plugins::FetchLimits> requested_limits;

 private:
  // Holds either the body or the error each URL answers.
  std::map<std::string, platform::Result<std::vector<std::uint8_t>>> responses_;
};

}  // namespace dorvale::test
