/*
 * Finds the GTK toplevel window that stands for an application window label. It walks the toplevel
 * list, skipping offscreen, hidden and non-toplevel windows.
 */
#include "platform/plugins/window_lookup.hpp"

#include <memory>

namespace dorvale::platform::plugins {
namespace {

// Frees only the list cells; the windows themselves are not unreferenced.
struct ListFree {
  void operator()(GList* list) const { g_list_free(list); }
};

bool is_shown_toplevel(GtkWindow* window) {
  return !GTK_IS_OFFSCREEN_WINDOW(window) && gtk_widget_get_visible(GTK_WIDGET(window)) &&
         gtk_window_get_window_type(window) == GTK_WINDOW_TOPLEVEL;
}

}  // namespace

GtkWindow* find_shown_window(std::string_view label) {
  // The list holds no references; the windows stay alive while the main thread runs here.
  const std::unique_ptr<GList, ListFree> toplevels(gtk_window_list_toplevels());
  GtkWindow* focused = nullptr;
  for (GList* item = toplevels.get(); item != nullptr; item = item->next) {
    auto* window = GTK_WINDOW(item->data);
    if (!is_shown_toplevel(window)) continue;
    const gchar* role = gtk_window_get_role(window);
    // A role match returns at once, even if an earlier window has the focus. Otherwise the first
    // shown window with focus is the fallback.
    if (role != nullptr && label == role) return window;
    if (focused == nullptr && gtk_window_has_toplevel_focus(window)) focused = window;
  }
  return focused;
}

}  // namespace dorvale::platform::plugins
