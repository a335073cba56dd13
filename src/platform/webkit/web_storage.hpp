#pragma once

#include <filesystem>
#include <string_view>

#include "platform/result.hpp"

namespace dorvale::platform::webkit {

/// Where the web views keep what must outlive a run (cookies, local storage) and their cache.
struct WebStorageDirs {
  std::filesystem::path data;
  std::filesystem::path cache;
};

/// The folders named by the application identifier under the XDG data and cache homes
/// ($XDG_DATA_HOME or ~/.local/share, $XDG_CACHE_HOME or ~/.cache). Relative XDG values are
/// ignored, as the XDG rules say. Null arguments stand for unset variables.
Result<WebStorageDirs> web_storage_dirs(const char* xdg_data_home, const char* xdg_cache_home,
                                        const char* home, std::string_view identifier);

}  // namespace dorvale::platform::webkit
