#pragma once

#include <gtk/gtk.h>

#include <functional>

namespace dorvale::platform::webkit {

/// GTK drops a close request (the window manager's close button) of a window whose window
/// group is held by a modal dialog of another window, such as the folder picker: the request
/// would be lost without a word. While this object lives, such requests are taken from GTK's
/// event delivery before they are dropped and handed to `handler` with the window and the
/// toplevel that holds the group. Every other event goes to GTK as before.
///
/// GDK has one event handler per process; the application installs this once, on the main
/// thread, and going restores GTK's own.
class BlockedCloseRequests {
 public:
  using Handler = std::function<void(GtkWindow* window, GtkWidget* modal)>;

  explicit BlockedCloseRequests(Handler handler);
  BlockedCloseRequests(const BlockedCloseRequests&) = delete;
  BlockedCloseRequests& operator=(const BlockedCloseRequests&) = delete;
  ~BlockedCloseRequests();

 private:
  static void on_event(GdkEvent* event, gpointer self);

  Handler handler_;
};

}  // namespace dorvale::platform::webkit
