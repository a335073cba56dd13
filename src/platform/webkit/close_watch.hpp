#pragma once

#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdint>
#include <functional>

#include "platform/gobject_ptr.hpp"
#include "platform/webkit/main_loop_timer.hpp"
#include "platform/webkit/shown_script_dialogs.hpp"

namespace dorvale::platform::webkit {

/// How long a page may take over a close request before it is asked whether it still answers.
inline constexpr std::chrono::milliseconds kCloseAnswerDeadline{3000};
/// How often a page that holds a close request open with a dialog of its own is looked at again.
inline constexpr std::chrono::milliseconds kCloseDialogRecheck{1000};

/// Follows a close request that a window handed to its page, so that a page that can no longer
/// answer does not keep the window open: the window closes without the page when its web
/// process has gone, or when the page has not answered within `kCloseAnswerDeadline` and WebKit
/// finds its web process unresponsive then or at any time later. A page that WebKit finds
/// responsive, and a page that waits for the user in one of its own dialogs, is waited for.
/// The page answers by removing the window, or by keeping it open, which it says with the
/// number of the request it answers: that close is then over, and only the next request is
/// followed again, from a deadline of its own. Main thread only.
class CloseWatch {
 public:
  CloseWatch(WebKitWebView* view, std::function<void()> close_without_page);
  CloseWatch(const CloseWatch&) = delete;
  CloseWatch& operator=(const CloseWatch&) = delete;
  ~CloseWatch();

  /// A close request went to the page: answers its number, higher than that of any request
  /// before it. Another one while the page holds a request keeps the running deadline (and
  /// checks an overdue page anew), and is the one the page's answer must name from now on.
  std::uint64_t request_handed_to_page();
  /// The page keeps the window in answer to close request `request`. When that is the latest
  /// request handed to it, the close is over: nothing is followed until the next request. An
  /// answer to an earlier request changes nothing, as the page still has a later one to answer.
  void page_kept_window(std::uint64_t request);
  /// The page's web process has ended: a pending close goes on without it.
  void web_process_gone();
  /// The window is going: nothing more is followed.
  void stop();

 private:
  /// Follows nothing until the next request; the signals stay connected for it.
  void reset();
  void deadline_passed();
  /// Closes when WebKit already knows the page does not answer; otherwise asks it.
  void check_overdue_page();
  void close_without_page();
  static void on_responsive_changed(GObject* view, GParamSpec* property, gpointer self);

  WebKitWebView* view_;
  std::function<void()> close_without_page_;
  /// The number of the latest request handed to the page (none yet: 0).
  std::uint64_t latest_request_ = 0;
  bool pending_ = false;
  bool overdue_ = false;
  ShownScriptDialogs dialogs_;
  MainLoopTimer timer_;
  SignalConnection responsive_signal_;
};

}  // namespace dorvale::platform::webkit
