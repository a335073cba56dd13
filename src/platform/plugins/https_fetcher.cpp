/*
 * Downloads an https URL into memory, using one libcurl easy handle per call. CurlGlobal holds
 * libcurl's global initialisation for the fetcher's lifetime, and get() checks it before each
 * transfer. A Download record is shared with two callbacks: it collects the body, enforces the
 * byte limit and carries the stop token that the progress callback polls. After curl_easy_perform,
 * a stop, an oversized body, a transfer error and a non-2xx status are turned into error texts, in
 * that order.
 */
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/plugins/https_fetcher.hpp"

namespace dorvale::platform::plugins {
namespace {

struct EasyCleanup {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyCleanup>;

/// Holds libcurl's global set-up for as long as a fetcher lives (libcurl counts the calls).
class CurlGlobal {
 public:
  // Cleanup is paired only with a successful init; after a failed init, ok() is false and every
  // get() answers an error.
  CurlGlobal() : status_(curl_global_init(CURL_GLOBAL_DEFAULT)) {}
  ~CurlGlobal() {
    if (status_ == CURLE_OK) curl_global_cleanup();
  }
  CurlGlobal(const CurlGlobal&) = delete;
  CurlGlobal& operator=(const CurlGlobal&) = delete;
  bool ok() const { return status_ == CURLE_OK; }

 private:
  CURLcode status_;
};

// Reached by append_body and check_stop through libcurl's user pointers. In get() it is declared
// before the easy handle, so it is destroyed after it.
struct Download {
  std::vector<std::uint8_t> body;
  std::size_t max_bytes = 0;
  bool too_large = false;
  std::stop_token stop;
};

Error stopped(const std::string& url) {
  return Error{"cannot download " + url + ": the application is ending"};
}

std::size_t append_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& download = *static_cast<Download*>(user);
  const std::size_t length = size * count;
  // The limit applies to the running total, not to one chunk: with max_bytes 1048576 and 1048000
  // bytes stored, a 1000-byte chunk is refused.
  if (download.body.size() + length > download.max_bytes) {
    download.too_large = true;
    return 0;  // ends the transfer with a write error
  }
  download.body.insert(download.body.end(), data, data + length);
  return length;
}

/// Called by libcurl while it connects, waits and transfers (at the latest about once a second
/// while nothing moves); a non-zero answer aborts the transfer.
int check_stop(void* user, curl_off_t /*dltotal*/, curl_off_t /*dlnow*/, curl_off_t /*ultotal*/,
               curl_off_t /*ulnow*/) {
  return static_cast<Download*>(user)->stop.stop_requested() ? 1 : 0;
}

class CurlHttpsFetcher final : public HttpsFetcher {
 public:
  explicit CurlHttpsFetcher(std::string user_agent) : user_agent_(std::move(user_agent)) {}

  Result<std::vector<std::uint8_t>> get(const std::string& url, const FetchLimits& limits,
                                        std::stop_token stop) override {
    if (!is_https_url(url)) return Error{"refused to download " + url + ": only https is allowed"};
    if (!global_.ok()) return Error{"the network library cannot be initialised"};
    // The body and the error text outlive the handle that writes into them.
    Download download;
    download.max_bytes = limits.max_bytes;
    download.stop = std::move(stop);
    // A stop already requested returns before any handle is created or connection made.
    if (download.stop.stop_requested()) return stopped(url);
    char error_text[CURL_ERROR_SIZE] = {};
    EasyHandle handle(curl_easy_init());
    if (!handle) return Error{"the network library cannot be initialised"};
    CURL* curl = handle.get();
    // `set` keeps the first code that is not CURLE_OK, so the error names the first refused option
    // even though later calls still run. The options allow only https, also on redirects (at most
    // 5), disable signals, request every supported content encoding, and turn progress reporting
    // on so that check_stop is called.
    const auto set_up = [&]() -> CURLcode {
      CURLcode code = CURLE_OK;
      const auto set = [&code](CURLcode next) {
        if (code == CURLE_OK) code = next;
      };
      set(curl_easy_setopt(curl, CURLOPT_URL, url.c_str()));
      set(curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https"));
      set(curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https"));
      set(curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L));
      set(curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L));
      set(curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L));
      set(curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                           static_cast<long>(limits.connect_timeout.count())));
      set(curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS,
                           static_cast<long>(limits.total_timeout.count())));
      set(curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE,
                           static_cast<curl_off_t>(limits.max_bytes)));
      set(curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, ""));
      set(curl_easy_setopt(curl, CURLOPT_USERAGENT, user_agent_.c_str()));
      set(curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_text));
      set(curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &append_body));
      set(curl_easy_setopt(curl, CURLOPT_WRITEDATA, &download));
      set(curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L));
      set(curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &check_stop));
      set(curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &download));
      return code;
    };
    if (const CURLcode code = set_up(); code != CURLE_OK) {
      return Error{"cannot set up the download of " + url + ": " + curl_easy_strerror(code)};
    }

    const CURLcode code = curl_easy_perform(curl);
    // A stop is checked first, because the aborted transfer's code would otherwise be reported as
    // an ordinary download failure.
    if (download.stop.stop_requested()) return stopped(url);
    // A refusal by append_body ends with a write error code, so the flag, not the code, identifies
    // that case.
    if (download.too_large || code == CURLE_FILESIZE_EXCEEDED) {
      return Error{"the download of " + url + " is larger than " +
                   std::to_string(limits.max_bytes) + " bytes"};
    }
    if (code != CURLE_OK) {
      // libcurl's error buffer is preferred when it holds text; when empty, the generic text for
      // the code is used.
      const std::string detail = error_text[0] != '\0' ? error_text : curl_easy_strerror(code);
      return Error{"cannot download " + url + ": " + detail};
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299) {
      return Error{"cannot download " + url + ": the server answered HTTP status " +
                   std::to_string(status)};
    }
    return std::move(download.body);
  }

 private:
  CurlGlobal global_;
  std::string user_agent_;
};

}  // namespace

bool is_https_url(std::string_view url) {
  constexpr std::string_view scheme = "https://";
  if (url.size() <= scheme.size()) return false;
  return std::equal(scheme.begin(), scheme.end(), url.begin(), [](char a, char b) {
    return a == std::tolower(static_cast<unsigned char>(b));
  });
}

std::shared_ptr<HttpsFetcher> make_curl_fetcher(std::string user_agent) {
  return std::make_shared<CurlHttpsFetcher>(std::move(user_agent));
}

}  // namespace dorvale::platform::plugins
