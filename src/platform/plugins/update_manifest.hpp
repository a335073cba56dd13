#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/result.hpp"
#include "platform/semantic_version.hpp"

namespace dorvale::platform::plugins {

/// The platform key of this build in the update manifest.
inline constexpr std::string_view kUpdatePlatform = "linux-x86_64";

/// What an update manifest ("latest.json") offers for one platform.
struct UpdateManifest {
  std::string version;  // as written in the manifest
  SemanticVersion parsed_version;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  std::string url;        // where the platform's file is downloaded from
  std::string signature;  // Base64 of the file's minisign signature file
};

/// Reads a manifest: an object with `version`, optional `notes` and `pub_date` (text or null)
/// and `platforms`, whose entry `platform` holds `url` and `signature`.
Result<UpdateManifest> parse_update_manifest(std::string_view text, std::string_view platform);

}  // namespace dorvale::platform::plugins
