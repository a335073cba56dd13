/*
 * Turns a failed load's GError into report text. It gives nothing for a null error and for the
 * three deliberate endings. Otherwise it gives the message, or a fixed fallback when that is null
 * or empty, followed by the URI in parentheses.
 */
#include "platform/webkit/load_failure.hpp"

#include <webkit2/webkit2.h>

namespace dorvale::platform::webkit {

std::optional<std::string> describe_load_failure(const GError* error, std::string_view uri) {
  if (error == nullptr ||
      g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
      g_error_matches(error, WEBKIT_POLICY_ERROR,
                      WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) ||
      g_error_matches(error, WEBKIT_PLUGIN_ERROR, WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD)) {
    return std::nullopt;
  }
  std::string text = error->message != nullptr ? error->message : "";
  if (text.empty()) text = "the page could not be loaded";
  text += " (";
  text += uri;
  text += ')';
  return text;
}

}  // namespace dorvale::platform::webkit
