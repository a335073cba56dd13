#pragma once

#include <string>

namespace dorvale {

/// The service's host name.
inline constexpr const char* SERVICE_HOST = "crowdworks.jp";
/// "https://" followed by the host, without a trailing slash.
inline constexpr const char* SERVICE_BASE_URL = "https://crowdworks.jp";

/// The outside site that the service window drives. The product always uses the constants
/// above; the test host points it at an imitation site.
struct ServiceSite {
  std::string base_url = SERVICE_BASE_URL;
  std::string host = SERVICE_HOST;
};

/// The permission model's remote-page pattern for the site: the base URL followed by "/*".
inline std::string service_site_pattern(const ServiceSite& site) { return site.base_url + "/*"; }

}  // namespace dorvale
