/*
 * Builds the compiled-in application configuration from the constants in app_config.hpp: the
 * package identity, one resizable main window of 1100 by 720 pixels with an 860 by 560 minimum,
 * the updater's endpoint and key, the URL schemes the opener may open, and the development server
 * URL.
 */
#include "config/app_config.hpp"

namespace dorvale {

platform::AppConfig app_config() {
  platform::AppConfig config;
  config.package = {
      .product_name = PRODUCT_NAME,
      .version = APP_VERSION,
      .identifier = APP_IDENTIFIER,
      .description = "Dorvale",
      .authors = "Brenholt",
  };
  config.windows.push_back({
      .label = MAIN_WINDOW_LABEL,
      .page = "index.html",
      .title = PRODUCT_NAME,
      .width = 1100,
      .height = 720,
      .min_width = 860,
      .min_height = 560,
      .resizable = true,
      .visible = true,
  });
  config.updater = {.endpoints = {UPDATE_ENDPOINT}, .pubkey = UPDATE_PUBLIC_KEY};
  config.opener_scope = {"mailto:*", "tel:*", "http://*", "https://*"};
  config.dev_server_url = DORVALE_DEV_SERVER_URL;
  return config;
}

}  // namespace dorvale
