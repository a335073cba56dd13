#include "session/service_url.hpp"

#include <glib.h>

#include <memory>

namespace dorvale {
namespace {

struct UriUnref {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};
struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
struct GFree {
  void operator()(gchar* text) const { g_free(text); }
};

std::string text_or_empty(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

platform::Result<ParsedUrl> parse_url(const std::string& text) {
  GError* raw_error = nullptr;
  std::unique_ptr<GUri, UriUnref> uri(g_uri_parse(text.c_str(), G_URI_FLAGS_ENCODED, &raw_error));
  std::unique_ptr<GError, ErrorFree> error(raw_error);
  if (!uri) {
    return platform::Error{error ? std::string(error->message) : "invalid URL"};
  }
  const std::unique_ptr<gchar, GFree> written(g_uri_to_string(uri.get()));
  return ParsedUrl{text_or_empty(written.get()), text_or_empty(g_uri_get_host(uri.get())),
                   text_or_empty(g_uri_get_path(uri.get()))};
}

}  // namespace dorvale
