#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/app.hpp"
#include "platform/assets.hpp"
#include "platform/config.hpp"
#include "platform/result.hpp"
#include "session/service_site.hpp"

namespace dorvale {

/// The default window icon: 8-bit RGBA, row by row.
struct DefaultIcon {
  std::vector<std::uint8_t> rgba;
  int width = 0;
  int height = 0;
};

/// Assembles the read-only application context: the compiled-in configuration (with the
/// updater settings replaced when `updater` is given), the permission model for `site`, the
/// asset provider over the given files and the default icon. Fails when a version, label,
/// URL pattern or URL of the configuration does not parse, or the icon's size does not fit
/// its pixels.
platform::Result<platform::AppContext> build_app_context(
    std::vector<platform::EmbeddedAsset> assets, std::vector<std::string> script_hashes,
    DefaultIcon icon, const ServiceSite& site,
    std::optional<platform::UpdaterConfig> updater = std::nullopt);

}  // namespace dorvale
