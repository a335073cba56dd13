#pragma once

#include <glib.h>

#include <optional>
#include <string>
#include <string_view>

namespace dorvale::platform::webkit {

/// The failure of a top-level load as a window reports it: the engine's words for `error`,
/// then the address `uri` in parentheses. Nothing for a load that did not fail for want of its
/// page but was ended on purpose, for which the engine shows no error page either: cancelled
/// (stopped, or overtaken by another load), its response refused by the window's policy, or
/// handed to a plug-in.
std::optional<std::string> describe_load_failure(const GError* error, std::string_view uri);

}  // namespace dorvale::platform::webkit
