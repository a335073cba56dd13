/*
 * Assembles and validates the application context. `build_app_context` takes the compiled-in
 * configuration, optionally swaps in the caller's updater settings and checks the result with
 * `check_config`. It then derives command grants for the service site, checks them with
 * `check_grants`, and checks the icon's buffer size before moving the icon and the assets into the
 * context. The first failed check is returned, and no context is produced.
 */
#include "config/app_context.hpp"

#include <memory>
#include <utility>

#include "config/app_config.hpp"
#include "config/command_permissions.hpp"
#include "platform/permissions.hpp"
#include "platform/semantic_version.hpp"

namespace dorvale {
namespace {

using platform::Error;
using platform::Result;

// Wraps the platform's URL pattern test so every failure names what the URL was for and quotes it.
Result<void> check_url(const std::string& url, std::string_view what) {
  if (!platform::url_pattern_valid(url)) {
    return Error{"invalid " + std::string(what) + " `" + url + "`"};
  }
  return platform::success();
}

// Stops at the first problem, in this order: version, window labels, updater endpoints, opener
// patterns, then the development URL.
Result<void> check_config(const platform::AppConfig& config) {
  if (auto version = platform::parse_semantic_version(config.package.version); !version) {
    return Error{"invalid version: " + version.error().text};
  }
  for (const auto& window : config.windows) {
    if (window.label.empty()) return Error{"invalid window label ``"};
  }
  for (const auto& endpoint : config.updater.endpoints) {
    if (auto checked = check_url(endpoint, "updater endpoint"); !checked) return checked;
  }
  for (const auto& pattern : config.opener_scope) {
    if (auto checked = check_url(pattern, "opener URL pattern"); !checked) return checked;
  }
  // An empty development URL means none is set, so it is not tested.
  if (!config.dev_server_url.empty()) {
    if (auto checked = check_url(config.dev_server_url, "development server URL"); !checked) {
      return checked;
    }
  }
  return platform::success();
}

Result<void> check_grants(
    const std::map<std::string, std::vector<platform::PermissionGrant>>& grants) {
  for (const auto& [command, entries] : grants) {
    for (const auto& grant : entries) {
      for (const auto& label : grant.windows) {
        if (label.empty()) return Error{"invalid window label pattern `` for `" + command + "`"};
      }
      // Only remote grants carry a URL pattern; local grants leave it empty and are not tested.
      if (grant.context == platform::PermissionGrant::Context::Remote) {
        if (auto checked = check_url(grant.url_pattern, "URL pattern"); !checked) return checked;
      }
    }
  }
  return platform::success();
}

}  // namespace

Result<platform::AppContext> build_app_context(std::vector<platform::EmbeddedAsset> assets,
                                               std::vector<std::string> script_hashes,
                                               DefaultIcon icon, const ServiceSite& site,
                                               std::optional<platform::UpdaterConfig> updater) {
  platform::AppContext context;
  context.config = app_config();
  // The override is applied before checking, so its endpoints must pass the same URL test.
  if (updater) context.config.updater = std::move(*updater);
  if (auto checked = check_config(context.config); !checked) return checked.error();

  auto grants = resolved_grants(site);
  if (auto checked = check_grants(grants); !checked) return checked.error();
  context.permissions = platform::PermissionModel(std::move(grants));

  // Multiplied in size_t so large sizes do not overflow int. For example, a 2 x 3 icon has 6
  // pixels and needs 6 * 4 = 24 bytes.
  const auto pixels = static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height);
  if (icon.width <= 0 || icon.height <= 0 || icon.rgba.size() != pixels * 4) {
    return Error{"default icon of " + std::to_string(icon.width) + " x " +
                 std::to_string(icon.height) + " pixels holds " + std::to_string(icon.rgba.size()) +
                 " bytes"};
  }
  context.default_icon_rgba = std::move(icon.rgba);
  context.default_icon_width = icon.width;
  context.default_icon_height = icon.height;

  context.assets =
      std::make_shared<const platform::AssetProvider>(std::move(assets), std::move(script_hashes));
  return context;
}

}  // namespace dorvale
