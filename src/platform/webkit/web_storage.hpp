#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace dorvale::platform::webkit {

/// Where the web views keep what must outlive a run (cookies, local storage) and their cache.
struct WebStorageDirs {
  std::filesystem::path data;
  std::filesystem::path cache;
};

/// The user's home folder: HOME when it holds a path (an empty value counts as unset), else the
/// home folder of the account in the user database; empty when neither gives one.
std::string home_folder(const char* home_variable);

/// The folders named by the application identifier under the XDG data and cache homes
/// ($XDG_DATA_HOME or ~/.local/share, $XDG_CACHE_HOME or ~/.cache). Relative XDG values are
/// ignored, as the XDG rules say. Null arguments stand for unset variables.
Result<WebStorageDirs> web_storage_dirs(const char* xdg_data_home, const char* xdg_cache_home,
                                        const char* home, std::string_view identifier);

}  // namespace dorvale::platform::webkit
