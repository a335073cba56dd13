#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.hpp"

namespace dorvale::platform::plugins {

/// Bounds of one download.
struct FetchLimits {
  std::chrono::milliseconds connect_timeout{15'000};
  std::chrono::milliseconds total_timeout{60'000};
  std::size_t max_bytes = 1 << 20;
};

/// Downloads the body of an https URL. Implementations refuse every other scheme, also on
/// redirects, and answer a non-2xx status as an error. A stop requested on `stop` aborts the
/// transfer, whatever state it is in, and answers an error.
class HttpsFetcher {
 public:
  virtual ~HttpsFetcher() = default;
  virtual Result<std::vector<std::uint8_t>> get(const std::string& url, const FetchLimits& limits,
                                                std::stop_token stop) = 0;
};

/// Whether `url` is an https URL; the updater accepts no other.
bool is_https_url(std::string_view url);

/// The fetcher of the product: libcurl, with the system's certificate store.
std::shared_ptr<HttpsFetcher> make_curl_fetcher(std::string user_agent);

}  // namespace dorvale::platform::plugins
