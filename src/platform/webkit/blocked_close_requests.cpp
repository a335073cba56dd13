#include "platform/webkit/blocked_close_requests.hpp"

#include <utility>

namespace dorvale::platform::webkit {
namespace {

/// The toplevel whose modal grab keeps GTK from delivering a close request to `window`, or null
/// when GTK delivers it.
GtkWidget* blocking_modal(GtkWidget* window) {
  GtkWidget* grab = gtk_window_group_get_current_grab(gtk_window_get_group(GTK_WINDOW(window)));
  if (grab == nullptr) return nullptr;
  GtkWidget* holder = gtk_widget_get_toplevel(grab);
  return holder == window ? nullptr : holder;
}

/// GTK's own delivery, as GTK installs it when it starts.
void deliver_to_gtk(GdkEvent* event, gpointer /*data*/) { gtk_main_do_event(event); }

}  // namespace

BlockedCloseRequests::BlockedCloseRequests(Handler handler) : handler_(std::move(handler)) {
  gdk_event_handler_set(&BlockedCloseRequests::on_event, this, nullptr);
}

BlockedCloseRequests::~BlockedCloseRequests() {
  gdk_event_handler_set(&deliver_to_gtk, nullptr, nullptr);
}

void BlockedCloseRequests::on_event(GdkEvent* event, gpointer self) {
  if (gdk_event_get_event_type(event) == GDK_DELETE) {
    GtkWidget* target = gtk_get_event_widget(event);
    if (target != nullptr && GTK_IS_WINDOW(target)) {
      if (GtkWidget* modal = blocking_modal(target)) {
        static_cast<BlockedCloseRequests*>(self)->handler_(GTK_WINDOW(target), modal);
        return;
      }
    }
  }
  gtk_main_do_event(event);
}

}  // namespace dorvale::platform::webkit
