#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/assets.hpp"

namespace dorvale::platform::webkit {

/// The asset key of an application page URI ("dorvale://localhost/index.html" -> "/index.html");
/// none for any other host or scheme.
std::optional<std::string> asset_key_for(std::string_view uri);

/// Serves the application scheme from the assets on this context. The scheme is secure and
/// CORS-enabled, and every answer allows any origin, so that module scripts and style sheets
/// loaded with `crossorigin` work. A missing file answers 404.
void register_app_scheme(WebKitWebContext* context, std::shared_ptr<const AssetProvider> assets);

}  // namespace dorvale::platform::webkit
