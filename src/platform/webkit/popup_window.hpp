#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "platform/gobject_ptr.hpp"
#include "platform/webkit/toplevel_ptr.hpp"

namespace dorvale::platform::webkit {

class PopupWindow;

/// Who owns the pop-up windows. Called on the main thread.
class PopupHost {
 public:
  /// A new pop-up for a window that a page of `opener` opens; answers its web view, which
  /// WebKit loads and later asks to be shown. Null refuses the pop-up.
  virtual WebKitWebView* open_popup(WebKitWebView* opener) = 0;
  /// Lets a pop-up go (its page closed it, or the user did).
  virtual void close_popup(PopupWindow& popup) = 0;

 protected:
  ~PopupHost() = default;
};

/// A plain browser window that a page opened (`window.open`, a link with a target): the
/// opener's web context and cookies, no commands, no downloads, no printing, and none of the
/// application's own pages in any frame. It shares the opener's user content, as WebKit gives
/// every related view: the bridge is there, but in the script world of its own that the page
/// cannot reach, and it takes none of the window's scripts (see ScriptDelivery), so nothing
/// ever calls a command from here. It shows itself when WebKit says it is ready and goes when
/// its page or the user closes it. Main thread only.
class PopupWindow {
 public:
  /// `dev_server_url`: where the application's pages come from in a development build (empty
  /// otherwise).
  PopupWindow(PopupHost& host, WebKitWebView* opener, std::string dev_server_url);
  ~PopupWindow();
  PopupWindow(const PopupWindow&) = delete;
  PopupWindow& operator=(const PopupWindow&) = delete;

  WebKitWebView* view() const { return view_.get(); }
  /// Hides the window at once; it reports nothing any more.
  void close_now();

 private:
  static void on_ready_to_show(WebKitWebView* view, gpointer self);
  static void on_close(WebKitWebView* view, gpointer self);
  static GtkWidget* on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer self);
  static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static void on_title(GObject* view, GParamSpec* property, gpointer self);
  static gboolean on_delete(GtkWidget* widget, GdkEvent* event, gpointer self);

  void disconnect();

  PopupHost& host_;
  std::string dev_server_url_;
  GObjectPtr<WebKitWebView> view_;
  ToplevelPtr window_;
  // Declared last so they are disconnected first.
  SignalConnection ready_signal_;
  SignalConnection close_signal_;
  SignalConnection create_signal_;
  SignalConnection policy_signal_;
  SignalConnection title_signal_;
  SignalConnection delete_signal_;
  /// Refuses the page's print requests for as long as this object lives, also while the window
  /// is closing (the handler reaches nothing of this object).
  SignalConnection print_signal_;
};

}  // namespace dorvale::platform::webkit
