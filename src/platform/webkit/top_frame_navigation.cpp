#include "platform/webkit/top_frame_navigation.hpp"

#include <algorithm>
#include <utility>

namespace dorvale::platform::webkit {

std::optional<std::string> TopFrameNavigation::committed(const std::string& uri) {
  // Whatever stand-in was awaited, this commit is the one that could have been it: a load that
  // commits cancels every other.
  const auto error_pages = std::exchange(error_pages_, {});
  const bool error_page = std::ranges::find(error_pages, uri) != error_pages.end();
  const bool blank_in_place = std::exchange(replacing_refused_, false) && uri == kBlankPage;
  if (error_page || blank_in_place) return std::nullopt;
  return uri;
}

void TopFrameNavigation::failed(const std::string& uri) {
  if (error_pages_.size() == kErrorPagesKept) error_pages_.erase(error_pages_.begin());
  error_pages_.push_back(uri);
}

}  // namespace dorvale::platform::webkit
