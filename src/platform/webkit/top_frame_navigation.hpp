#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dorvale::platform::webkit {

/// Tells which pages that a web view's top frame commits are navigations for the navigation
/// hook. A navigation counts when its page commits, not when its load starts: a load may end
/// without a page of its own (an answer without content, a response the window refuses, a
/// connection that fails, a load stopped or overtaken by another), and the view then goes on
/// showing the page it showed. Every commit is a navigation, each once (a load of the page
/// shown, a step through history and a page restored from the back-forward cache each commit),
/// except the stand-ins that take a page's place: the error page that WebKit shows under the
/// URL of a load that failed, and the empty page that replaces a page the hook refused.
class TopFrameNavigation {
 public:
  /// Where the window replaces a page that the hook refused.
  static constexpr std::string_view kBlankPage = "about:blank";

  /// The top frame committed a page at `uri`: the URL to tell, unless the page is a stand-in.
  std::optional<std::string> committed(const std::string& uri);
  /// The load of `uri` failed; WebKit may show its error page under that URL.
  void failed(const std::string& uri);
  /// WebKit shows no error page for the load that failed last.
  void no_error_page() {
    if (!error_pages_.empty()) error_pages_.pop_back();
  }
  /// The hook refused the page committed last: the window replaces it with `kBlankPage`.
  void refused() { replacing_refused_ = true; }

 private:
  /// The URLs of the failed loads whose error pages may still commit, the latest last: several
  /// when a failure without one (a load cancelled by the error page's own) came after, and only
  /// the last few when a page fails load after load without letting one commit.
  static constexpr std::size_t kErrorPagesKept = 8;
  std::vector<std::string> error_pages_;
  bool replacing_refused_ = false;
};

}  // namespace dorvale::platform::webkit
