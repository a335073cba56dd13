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

/// Serves the application scheme from the assets on this context, to the web views let in with
/// `admit_app_pages` only: a request from any other view fails, so no outside page reads the
/// application's files, whether by a fetch, a script, a style sheet or a frame. The scheme is
/// secure and CORS-enabled; no answer allows another origin to read it (the application's page
/// loads its own module script and style sheet as requests of its own origin). A missing file
/// answers 404.
void register_app_scheme(WebKitWebContext* context, std::shared_ptr<const AssetProvider> assets);

/// Lets the pages of `view` load the application's files: for the views that show its pages.
void admit_app_pages(WebKitWebView* view);

}  // namespace dorvale::platform::webkit
