/*
 * Enforces what every window's pages may not do, with no state of its own. Responses are shown in
 * place only when the view can show their type and they are no attachment. Downloads are cancelled
 * as they start and denied a destination. Print requests are swallowed. Navigation targets are
 * sorted by scheme into the application's pages or not. The small helpers in the anonymous
 * namespace trim, fold case and parse schemes by ASCII rules only, and each handler acts only
 * while the SignalConnection that wired it lives.
 */
#include "platform/webkit/content_policy.hpp"

#include <libsoup/soup.h>

#include <optional>
#include <string>

#include "platform/webkit/bridge_protocol.hpp"

namespace dorvale::platform::webkit {
namespace {

// Only spaces and tabs are blanks; an empty or all-blank input gives an empty view, e.g. "
// attachment " gives "attachment".
std::string_view trim(std::string_view text) {
  constexpr std::string_view blanks = " \t";
  const auto first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

// Only `text` is folded, so `lowercase` must already be lower case; the comparison is ASCII only
// and fails at once on differing lengths.
bool equals_ignoring_case(std::string_view text, std::string_view lowercase) {
  if (text.size() != lowercase.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (g_ascii_tolower(text[i]) != lowercase[i]) return false;
  }
  return true;
}

// Returning TRUE marks the destination as decided while setting none.
gboolean keep_no_destination(WebKitDownload*, gchar*, gpointer) {
  return TRUE;  // decided: the download gets no destination at all
}

void cancel_download(WebKitWebContext*, WebKitDownload* download, gpointer) {
  // Should the cancellation not stop it before it asks for a destination, it gets none.
  g_signal_connect(download, "decide-destination", G_CALLBACK(&keep_no_destination), nullptr);
  webkit_download_cancel(download);
}

gboolean print_nothing(WebKitWebView*, WebKitPrintOperation*, gpointer) {
  return TRUE;  // handled: the default handler, which shows the print dialog, never runs
}

/// The scheme of `uri` (before its first ":"), or nothing when it has none.
std::optional<std::string_view> scheme_of(std::string_view uri) {
  const auto colon = uri.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  const auto scheme = uri.substr(0, colon);
  // The scheme must start with a letter, then letters, digits, "+", "-" or "."; "1a:b" and "a b:c"
  // give nothing.
  if (!g_ascii_isalpha(scheme.front())) return std::nullopt;
  for (const char c : scheme) {
    if (!g_ascii_isalnum(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
  }
  return scheme;
}

}  // namespace

bool is_attachment(std::string_view content_disposition) {
  // With no ";", find gives npos and substr keeps the whole value; "Attachment; filename=a.txt"
  // gives "Attachment", which matches, while "inline" does not.
  const auto type = trim(content_disposition.substr(0, content_disposition.find(';')));
  return equals_ignoring_case(type, "attachment");
}

void decide_response(WebKitResponsePolicyDecision* decision) {
  WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision);
  // A missing response or header set leaves no disposition, so the decision then rests on the type
  // alone.
  SoupMessageHeaders* headers =
      response != nullptr ? webkit_uri_response_get_http_headers(response) : nullptr;
  const char* disposition =
      headers != nullptr ? soup_message_headers_get_one(headers, "Content-Disposition") : nullptr;
  const bool shown = webkit_response_policy_decision_is_mime_type_supported(decision) &&
                     (disposition == nullptr || !is_attachment(disposition));
  if (shown) {
    webkit_policy_decision_use(WEBKIT_POLICY_DECISION(decision));
  } else {
    webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
  }
}

SignalConnection refuse_downloads(WebKitWebContext* context) {
  return SignalConnection(context, "download-started", G_CALLBACK(&cancel_download), nullptr);
}

SignalConnection refuse_printing(WebKitWebView* view) {
  return SignalConnection(view, "print", G_CALLBACK(&print_nothing), nullptr);
}

const char* navigation_target(WebKitPolicyDecision* decision) {
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  return webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
}

bool leads_to_app_pages(std::string_view uri, std::string_view dev_server_url) {
  auto scheme = scheme_of(uri);
  if (scheme && equals_ignoring_case(*scheme, "blob")) {
    // A blob: URL belongs to the origin that follows its scheme.
    uri.remove_prefix(scheme->size() + 1);
    scheme = scheme_of(uri);
  }
  if (scheme && equals_ignoring_case(*scheme, kAppScheme)) return true;
  // Anything not of the application's scheme is left to is_local_page with the development server
  // URL.
  return is_local_page(uri, dev_server_url);
}

}  // namespace dorvale::platform::webkit
