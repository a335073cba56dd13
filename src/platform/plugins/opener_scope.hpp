#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/result.hpp"

namespace dorvale::platform::plugins {

/// Whether the opener may open `url`: the whole URL must match one of the scope's glob
/// patterns ("https://*", "mailto:*", ...), the scheme compared without regard to case. Answers
/// the URL to hand to the desktop, its scheme in lower case as handlers are registered; a
/// refusal names the URL as given.
Result<std::string> check_opener_scope(const std::vector<std::string>& scope, std::string_view url);

}  // namespace dorvale::platform::plugins
