#pragma once

#include <webkit2/webkit2.h>

#include <string_view>

#include "platform/gobject_ptr.hpp"

// What pages may not do, whatever they ask. No window writes a download to the disk: the
// application writes only its own files, so a response that cannot be shown in place is refused,
// and a download that starts anyway is cancelled before it has a destination. No page prints:
// a print request shows nothing. Windows of outside pages and their pop-ups never go to the
// application's own pages.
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

/// Refuses every print request of `view`'s pages at once: no print dialog, nothing printed. The
/// connection lasts as long as the returned value.
SignalConnection refuse_printing(WebKitWebView* view);

/// The URL that a navigation or new-window decision leads to; null when its request has none.
const char* navigation_target(WebKitPolicyDecision* decision);

/// Whether a navigation to `uri` leads to one of the application's own pages: a URL of the
/// application's scheme (any host, any letter case), a page of the development server when
/// there is one (`dev_server_url`), or a blob: URL that such a page made.
bool leads_to_app_pages(std::string_view uri, std::string_view dev_server_url);

}  // namespace dorvale::platform::webkit
