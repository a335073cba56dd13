/*
 * Serves the application's files over its custom scheme, only to web views marked as admitted.
 * register_app_scheme gives serve a SchemeAssets block owned by the context and registers the
 * scheme as secure and CORS-enabled. admit_app_pages sets a data key on a view, and serve checks
 * that key on the requesting view before any lookup. asset_key_for turns the URI into a key, and
 * the answer is a 200 with the asset's MIME type, a 404, or a permission error.
 */
#include "platform/webkit/app_scheme.hpp"

#include <utility>

#include "platform/gobject_ptr.hpp"
#include "platform/webkit/bridge_protocol.hpp"

namespace dorvale::platform::webkit {
namespace {

struct SchemeAssets {
  std::shared_ptr<const AssetProvider> assets;
};

/// The mark of a web view whose pages may load the application's files.
constexpr const char* kAdmittedKey = "dorvale-app-pages";

// Any non-null value under the key counts as admitted. A request with no web view is refused.
bool admitted(WebKitWebView* view) {
  return view != nullptr && g_object_get_data(G_OBJECT(view), kAdmittedKey) != nullptr;
}

// GErrorPtr frees the error after the request has been finished with it.
void refuse(WebKitURISchemeRequest* request) {
  const GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED,
                                            "the application's files are not for this page"));
  webkit_uri_scheme_request_finish_error(request, error.get());
}

void respond(WebKitURISchemeRequest* request, unsigned status, const char* reason,
             const std::string& content_type, std::string body) {
  // The body's size is passed to the response as its content length.
  const auto size = static_cast<gint64>(body.size());
  const GBytesPtr bytes(g_bytes_new(body.data(), body.size()));
  const auto stream = adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
  const auto response = adopt(webkit_uri_scheme_response_new(stream.get(), size));
  webkit_uri_scheme_response_set_status(response.get(), status, reason);
  webkit_uri_scheme_response_set_content_type(response.get(), content_type.c_str());
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void serve(WebKitURISchemeRequest* request, gpointer user_data) {
  if (!admitted(webkit_uri_scheme_request_get_web_view(request))) {
    refuse(request);
    return;
  }
  const auto& assets = *static_cast<SchemeAssets*>(user_data)->assets;
  const auto key = asset_key_for(webkit_uri_scheme_request_get_uri(request));
  // A URI that yields no key and a key with no asset both end as 404, so refused URIs look like
  // missing files.
  auto content = key ? assets.get(*key) : std::nullopt;
  if (!content) {
    respond(request, 404, "Not Found", "text/plain; charset=utf-8", "Not Found");
    return;
  }
  // key is set here, because content can only exist when a key was found.
  respond(request, 200, "OK", AssetProvider::mime_type(*key), std::move(*content));
}

}  // namespace

void admit_app_pages(WebKitWebView* view) {
  // The value only needs to be non-null for admitted; GINT_TO_POINTER(1) gives that.
  g_object_set_data(G_OBJECT(view), kAdmittedKey, GINT_TO_POINTER(1));
}

std::optional<std::string> asset_key_for(std::string_view uri) {
  GError* raw_error = nullptr;
  // The view is copied into a std::string because g_uri_parse needs a terminated string.
  const GUriPtr parsed(g_uri_parse(std::string(uri).c_str(), G_URI_FLAGS_NONE, &raw_error));
  // Wrapping the error frees it whether or not parsing failed.
  const GErrorPtr error(raw_error);
  if (!parsed) return std::nullopt;
  const char* scheme = g_uri_get_scheme(parsed.get());
  const char* host = g_uri_get_host(parsed.get());
  // Only the application scheme with host exactly "localhost" and no explicit port is accepted, so
  // "…://localhost:80/a" gives nothing.
  if (scheme == nullptr || kAppScheme != scheme || host == nullptr ||
      std::string_view(host) != "localhost" || g_uri_get_port(parsed.get()) != -1) {
    return std::nullopt;
  }
  const std::string_view path = g_uri_get_path(parsed.get());
  // The path alone becomes the key, so a query or fragment never reaches the asset lookup; an
  // empty path is refused.
  if (!path.starts_with('/')) return std::nullopt;
  return std::string(path);
}

void register_app_scheme(WebKitWebContext* context, std::shared_ptr<const AssetProvider> assets) {
  const std::string scheme(kAppScheme);
  // Ownership passes into the user data, and destroy_user_data frees it when the context drops the
  // handler.
  auto data = std::make_unique<SchemeAssets>(SchemeAssets{std::move(assets)});
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), &serve,
                                         to_user_data(std::move(data)),
                                         &destroy_user_data<SchemeAssets>);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace dorvale::platform::webkit
