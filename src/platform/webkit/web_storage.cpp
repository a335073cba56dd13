/*
 * Finds the per-user folders the web views store into. home_folder takes HOME, or else the
 * account's entry in the user database; web_storage_dirs joins the XDG data and cache homes, or
 * their fallbacks under HOME, with the application identifier.
 */
#include "platform/webkit/web_storage.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

namespace dorvale::platform::webkit {
namespace {

std::optional<std::filesystem::path> xdg_home(const char* value, const char* home,
                                              const char* fallback) {
  // Only an absolute value is taken; a relative one such as "share" falls back to the folder under
  // home.
  if (value != nullptr && value[0] == '/') return std::filesystem::path(value);
  if (home != nullptr && home[0] != '\0') return std::filesystem::path(home) / fallback;
  return std::nullopt;
}

}  // namespace

std::string home_folder(const char* home_variable) {
  if (home_variable != nullptr && home_variable[0] != '\0') return home_variable;
  // Starts at 16 KiB and doubles on ERANGE up to 1 MiB; an ERANGE at 1 MiB stops retrying and
  // gives an empty result.
  std::vector<char> buffer(16384);
  for (;;) {
    passwd entry{};
    passwd* found = nullptr;
    const int error = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
    if (error == ERANGE && buffer.size() < (1U << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    // No entry, any error, or an entry without a home folder gives an empty string.
    if (error != 0 || found == nullptr || found->pw_dir == nullptr) return {};
    return found->pw_dir;
  }
}

Result<WebStorageDirs> web_storage_dirs(const char* xdg_data_home, const char* xdg_cache_home,
                                        const char* home, std::string_view identifier) {
  // The identifier must be one path component, so the joins below stay inside the XDG folders.
  if (identifier.empty() || identifier.find('/') != std::string_view::npos || identifier == "." ||
      identifier == "..") {
    return Error{"the application identifier `" + std::string(identifier) +
                 "` cannot name a folder"};
  }
  const auto data = xdg_home(xdg_data_home, home, ".local/share");
  const auto cache = xdg_home(xdg_cache_home, home, ".cache");
  if (!data || !cache) {
    return Error{"cannot find a folder for the web views' data: HOME is not set"};
  }
  // With HOME "/home/u" and no XDG values, identifier "app" gives "/home/u/.local/share/app" and
  // "/home/u/.cache/app".
  return WebStorageDirs{*data / std::string(identifier), *cache / std::string(identifier)};
}

}  // namespace dorvale::platform::webkit
