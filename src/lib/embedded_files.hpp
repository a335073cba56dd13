#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/assets.hpp"

// Generated at build time (cmake/EmbeddedFiles.cmake): the front end's files and the default
// window icon. Linked into the product executable and the test host.
namespace dorvale {

std::vector<platform::EmbeddedAsset> embedded_assets();
std::vector<std::string> embedded_script_hashes();

int default_icon_width();
int default_icon_height();
std::vector<std::uint8_t> default_icon_rgba();

}  // namespace dorvale
