#pragma once

#include <webkit2/webkit2.h>

#include <string_view>

#include "platform/gobject_ptr.hpp"

// What no window may do, whatever its page asks: write a download to the disk. The application
// writes only its own files, so a response that cannot be shown in place is refused, and a
// download that starts anyway is cancelled before it has a destination.
namespace dorvale::platform::webkit {

/// Whether a Content-Disposition value asks for an attachment (its type before any ";" is
/// "attachment" in any letter case).
bool is_attachment(std::string_view content_disposition);

/// Decides a response of any frame: shown in place when the web view can show its type and it
/// is no attachment, refused otherwise.
void decide_response(WebKitResponsePolicyDecision* decision);

/// Cancels every download of `context` as soon as it starts; the connection lasts as long as
/// the returned value.
SignalConnection refuse_downloads(WebKitWebContext* context);

}  // namespace dorvale::platform::webkit
