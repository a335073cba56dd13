#include "platform/plugins/opener_scope.hpp"

#include <algorithm>

#include "platform/permissions.hpp"

namespace dorvale::platform::plugins {

Result<void> check_opener_scope(const std::vector<std::string>& scope, std::string_view url) {
  const bool allowed = std::any_of(scope.begin(), scope.end(), [url](const std::string& pattern) {
    return glob_match(pattern, url);
  });
  if (!allowed) return Error{"Not allowed to open URL " + std::string(url)};
  return success();
}

}  // namespace dorvale::platform::plugins
