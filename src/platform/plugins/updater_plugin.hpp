#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "platform/plugin.hpp"
#include "platform/plugins/https_fetcher.hpp"
#include "platform/plugins/updater.hpp"

namespace dorvale::platform::plugins {

/// How the updater plugin reaches the network and where it installs.
struct UpdaterPluginOptions {
  /// Null: libcurl, set up when the plugin is initialised.
  std::shared_ptr<HttpsFetcher> fetcher;
  /// Default: the running executable, as found when the plugin is initialised.
  std::optional<std::filesystem::path> install_target;
  FetchLimits manifest_limits = UpdaterSettings{}.manifest_limits;
  FetchLimits download_limits = UpdaterSettings{}.download_limits;
};

std::unique_ptr<Plugin> make_updater_plugin(UpdaterPluginOptions options);

}  // namespace dorvale::platform::plugins
