#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/plugins/https_fetcher.hpp"
#include "platform/result.hpp"
#include "platform/runtime/stop_control.hpp"

namespace dorvale::platform::plugins {

struct UpdaterSettings {
  std::vector<std::string> endpoints;  // manifest URLs, tried in order
  std::string pubkey;                  // Base64 of a minisign public key file
  std::string current_version;
  /// The file that an update replaces: the running executable.
  Result<std::filesystem::path> install_target = Error{"the running executable is unknown"};
  FetchLimits manifest_limits{std::chrono::seconds(15), std::chrono::seconds(30), 1 << 20};
  FetchLimits download_limits{std::chrono::seconds(15), std::chrono::minutes(10), 256u << 20};
};

/// A newer version that a manifest offers.
struct AvailableUpdate {
  std::string version;
  std::string current_version;
  std::optional<std::string> notes;
  std::optional<std::string> date;
  std::string url;
  std::string signature;
};

/// Finds, downloads, verifies and installs updates. Blocking: run it on a worker thread. A stop
/// of the run time (`stop`) aborts the transfers, and no installation starts once it has been
/// requested; one that has started holds the stop until the new file is in place.
class Updater {
 public:
  Updater(UpdaterSettings settings, std::shared_ptr<HttpsFetcher> fetcher);

  /// Reads the manifest; answers the update when it offers a newer version than the running
  /// one, nothing when it does not.
  Result<std::optional<AvailableUpdate>> check(runtime::StopControl& stop) const;

  /// Downloads the update, checks its signature against the configured key and only then puts
  /// it in place of the install target.
  Result<void> download_and_install(const AvailableUpdate& update,
                                    runtime::StopControl& stop) const;

 private:
  UpdaterSettings settings_;
  std::shared_ptr<HttpsFetcher> fetcher_;
  mutable std::mutex install_mutex_;
};

}  // namespace dorvale::platform::plugins
