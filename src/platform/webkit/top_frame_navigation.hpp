#pragma once

#include <optional>
#include <string>

namespace dorvale::platform::webkit {

/// Tells the URLs of a web view's top-frame navigations from its load events and the changes
/// of its URI, which concern the top frame alone. When a load starts, the view's URI is
/// already the new one only for loads that native code asked for; for a load that a page
/// started it changes a little later, and for one that goes where the view already is it
/// does not change at all. So a navigation's URL is told as soon as it is known: at the start,
/// at the change of the URI, at each redirect, at the response (before the page commits), or
/// at the latest when the new page commits; each URL once per load. A URI that returns to the
/// committed page while a load is under way (the load failed or stopped) is no navigation.
class TopFrameNavigation {
 public:
  /// Each answers the URL of a navigation to tell now, if any.
  std::optional<std::string> started(const std::string& uri);
  std::optional<std::string> uri_changed(const std::string& uri);
  std::optional<std::string> redirected(const std::string& uri);
  /// The response of the load's main resource arrived from `uri`.
  std::optional<std::string> responded(const std::string& uri);
  std::optional<std::string> committed(const std::string& uri);
  /// The load has ended (finished, failed or stopped): nothing more to tell for it.
  void ended() { loading_ = false; }

 private:
  std::optional<std::string> tell(const std::string& uri);

  bool loading_ = false;
  std::string committed_;
  std::optional<std::string> told_;
};

}  // namespace dorvale::platform::webkit
