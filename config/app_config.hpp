#pragma once

#include "platform/config.hpp"

// The application's identity, its one configured window and the updater's settings.
namespace dorvale {

inline constexpr const char* PRODUCT_NAME = "Dorvale";
inline constexpr const char* APP_VERSION = "1.1.0";
inline constexpr const char* APP_IDENTIFIER = "com.brenholt.dorvale";
inline constexpr const char* MAIN_WINDOW_LABEL = "main";

/// The update manifest.
inline constexpr const char* UPDATE_ENDPOINT = "https://dorvale.brenholt.com/latest.json";
/// Base64 of the minisign public key file (comment line and key line) whose secret key signs
/// released updates.
inline constexpr const char* UPDATE_PUBLIC_KEY =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgM0MxMEE1RjQzNUFBOEQ2QQpSV1JxamFvMTlLVVFQ"
    "R3VSVFgxTVhCTmc3VG1YeDk4Q2VGdnhqM0paVXhTMDRiL2dMcXUwTXlodQo=";

/// The compiled-in configuration; `dev_server_url` is the build's development server (empty in
/// release builds).
platform::AppConfig app_config();

}  // namespace dorvale
