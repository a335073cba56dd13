#pragma once

#include <gtk/gtk.h>

#include <memory>

namespace dorvale::platform::webkit {

/// Owns a toplevel GTK window: one reference of ours beside the one GTK keeps for its
/// toplevels; going destroys the window and drops our reference.
struct ToplevelDestroy {
  void operator()(GtkWidget* widget) const {
    gtk_widget_destroy(widget);
    g_object_unref(widget);
  }
};
using ToplevelPtr = std::unique_ptr<GtkWidget, ToplevelDestroy>;

/// Takes a toplevel fresh from its constructor.
inline ToplevelPtr own_toplevel(GtkWidget* widget) {
  g_object_ref(widget);  // ours, beside the one GTK keeps for its toplevels
  return ToplevelPtr(widget);
}

}  // namespace dorvale::platform::webkit
