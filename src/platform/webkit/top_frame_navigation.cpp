#include "platform/webkit/top_frame_navigation.hpp"

namespace dorvale::platform::webkit {

std::optional<std::string> TopFrameNavigation::tell(const std::string& uri) {
  if (told_ == uri) return std::nullopt;
  told_ = uri;
  return uri;
}

std::optional<std::string> TopFrameNavigation::started(const std::string& uri) {
  loading_ = true;
  told_.reset();
  // Still the committed page's URI: the new one comes later.
  if (uri == committed_) return std::nullopt;
  return tell(uri);
}

std::optional<std::string> TopFrameNavigation::uri_changed(const std::string& uri) {
  if (!loading_ || uri == committed_) return std::nullopt;
  return tell(uri);
}

std::optional<std::string> TopFrameNavigation::redirected(const std::string& uri) {
  if (!loading_) return std::nullopt;
  return tell(uri);
}

std::optional<std::string> TopFrameNavigation::responded(const std::string& uri) {
  return redirected(uri);
}

std::optional<std::string> TopFrameNavigation::committed(const std::string& uri) {
  const bool was_loading = loading_;
  loading_ = false;
  committed_ = uri;
  if (!was_loading) return std::nullopt;
  return tell(uri);
}

}  // namespace dorvale::platform::webkit
