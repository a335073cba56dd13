#pragma once

#include <optional>
#include <string>
#include <vector>

namespace dorvale::platform {

struct PackageInfo {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::string description;
  std::string authors;
};

/// A window created when the application is built.
struct WindowConfig {
  std::string label;
  std::string page;  // an application page, e.g. "index.html"
  std::string title;
  int width = 800;
  int height = 600;
  std::optional<int> min_width;
  std::optional<int> min_height;
  bool resizable = true;
  bool visible = true;
};

struct UpdaterConfig {
  std::vector<std::string> endpoints;
  std::string pubkey;  // Base64 of a minisign public key file
};

struct AppConfig {
  PackageInfo package;
  std::vector<WindowConfig> windows;
  UpdaterConfig updater;
  /// URL patterns ("https://*", "mailto:*") that the opener may open.
  std::vector<std::string> opener_scope;
  /// Development builds: the origin of the local front-end server whose pages count as the
  /// application's own; empty in release builds.
  std::string dev_server_url;
};

}  // namespace dorvale::platform
