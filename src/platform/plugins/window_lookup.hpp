#pragma once

#include <gtk/gtk.h>

#include <string_view>

namespace dorvale::platform::plugins {

/// The shown toplevel window of the application window with this label: the window whose
/// role (WM_WINDOW_ROLE) is the label; without one, the shown window that has the keyboard
/// focus. Null when there is neither. Main thread only.
GtkWindow* find_shown_window(std::string_view label);

}  // namespace dorvale::platform::plugins
