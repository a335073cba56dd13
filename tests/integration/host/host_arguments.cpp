/*
 * Turns the test host's arguments after the program name into a HostArguments, one option at a
 * time; each option that takes a value consumes the argument after it. The --service-base-url
 * value goes through parse_service_site, which parses it with GLib's GUri, checks the scheme,
 * host, query and fragment, and trims trailing slashes. The two updater options fill one shared
 * optional UpdaterConfig. An unknown name or a missing value stops parsing with an Error naming
 * the option, and a repeated option keeps its last value.
 */
#include "integration/host/host_arguments.hpp"

#include <glib.h>

#include <memory>
#include <string>

namespace dorvale::test_host {

namespace {

using platform::Error;
using platform::Result;

// Deleter that lets a unique_ptr unref the GUri on every return path of parse_service_site.
struct UriFree {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};

/// An http(s) URL with a host; the base URL keeps no trailing slash.
Result<ServiceSite> parse_service_site(std::string_view url) {
  const std::string text(url);
  GError* raw_error = nullptr;
  // On failure g_uri_parse returns null and fills raw_error, whose message is copied out before
  // the error is freed.
  const std::unique_ptr<GUri, UriFree> uri(g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, &raw_error));
  if (!uri) {
    Error error{"--service-base-url: " + std::string(raw_error->message)};
    g_error_free(raw_error);
    return error;
  }
  const std::string scheme = g_uri_get_scheme(uri.get());
  const char* host = g_uri_get_host(uri.get());
  // A URL such as "http:foo" has no host (null), and one with an empty authority has an empty
  // host; both are refused here, as is any scheme other than http or https.
  if ((scheme != "http" && scheme != "https") || host == nullptr || *host == '\0') {
    return Error{"--service-base-url: expected an http or https URL with a host, got " + text};
  }
  if (g_uri_get_query(uri.get()) != nullptr || g_uri_get_fragment(uri.get()) != nullptr) {
    return Error{"--service-base-url: a base URL has no query or fragment, got " + text};
  }
  ServiceSite site;
  site.base_url = text;
  while (site.base_url.ends_with('/')) site.base_url.pop_back();
  site.host = host;
  return site;
}

}  // namespace

Result<HostArguments> parse_host_arguments(std::span<const std::string_view> arguments) {
  HostArguments parsed;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view name = arguments[i];
    // The only option that takes no value.
    if (name == "--fail-context") {
      parsed.fail_context = true;
      continue;
    }
    if (name != "--service-base-url" && name != "--updater-endpoint" &&
        name != "--updater-pubkey" && name != "--control-port-file") {
      return Error{"unknown argument " + std::string(name)};
    }
    // A value-taking option given as the last argument, such as a lone "--updater-pubkey", fails
    // here.
    if (i + 1 >= arguments.size()) return Error{std::string(name) + " needs a value"};
    // Advancing i makes the value's slot skip the name checks, so a value that starts with "--" is
    // still taken as a value.
    const std::string_view value = arguments[++i];
    if (name == "--service-base-url") {
      auto site = parse_service_site(value);
      if (!site) return site.error();
      parsed.service_site = std::move(site).value();
    } else if (name == "--updater-endpoint") {
      // Whichever updater option comes first creates the config, so the option not given keeps its
      // default empty field. A repeated --updater-endpoint leaves only its last URL in the
      // one-element list.
      if (!parsed.updater) parsed.updater.emplace();
      parsed.updater->endpoints = {std::string(value)};
    } else if (name == "--updater-pubkey") {
      if (!parsed.updater) parsed.updater.emplace();
      parsed.updater->pubkey = std::string(value);
    } else {
      // Of the value-taking options, only this one refuses an empty value at this point.
      if (value.empty()) return Error{"--control-port-file needs a path"};
      parsed.control_port_file = std::filesystem::path(value);
    }
  }
  return parsed;
}

}  // namespace dorvale::test_host
