/*
 * Tells whether a web view shows a script dialog by comparing the view's children before and after
 * WebKit puts the dialog up. The signal handler records the current children and starts a
 * zero-delay timer; once it fires, keep_new_widgets keeps weak references to the children that
 * were not there before. any() counts a dialog while that timer is pending, or while a kept widget
 * still exists and is still a child of the view. disconnect stops the signal, the timer and the
 * kept widgets.
 */
#include "platform/webkit/shown_script_dialogs.hpp"

#include <algorithm>
#include <chrono>

namespace dorvale::platform::webkit {

ShownScriptDialogs::ShownScriptDialogs(WebKitWebView* view)
    : view_(view),
      dialog_signal_(view, "script-dialog", G_CALLBACK(&ShownScriptDialogs::on_script_dialog),
                     this) {}

ShownScriptDialogs::~ShownScriptDialogs() { disconnect(); }

void ShownScriptDialogs::disconnect() {
  // The signal goes first, so no handler can start the timer again after it is stopped.
  dialog_signal_.disconnect();
  find_dialog_.stop();
  dialogs_.clear();
}

std::vector<GtkWidget*> ShownScriptDialogs::children() const {
  std::vector<GtkWidget*> found;
  // forall rather than foreach, so the view's internal children, where WebKit puts its dialog, are
  // listed too.
  gtk_container_forall(
      GTK_CONTAINER(view_),
      [](GtkWidget* child, gpointer list) {
        static_cast<std::vector<GtkWidget*>*>(list)->push_back(child);
      },
      &found);
  return found;
}

gboolean ShownScriptDialogs::on_script_dialog(WebKitWebView*, WebKitScriptDialog*, gpointer self) {
  auto& dialogs = *static_cast<ShownScriptDialogs*>(self);
  // WebKit's own handler runs after this one and shows the dialog in the view.
  dialogs.before_dialog_ = dialogs.children();
  // A zero delay runs only after this handler and WebKit's own have returned, when the dialog
  // widget is in the view.
  dialogs.find_dialog_.start(std::chrono::milliseconds(0),
                             [&dialogs] { dialogs.keep_new_widgets(); });
  return FALSE;
}

void ShownScriptDialogs::keep_new_widgets() {
  for (GtkWidget* child : children()) {
    // With children {A, B} before and {A, B, D} now, only D is kept.
    if (std::find(before_dialog_.begin(), before_dialog_.end(), child) != before_dialog_.end()) {
      continue;
    }
    dialogs_.push_back(std::make_unique<WidgetRef>(child));
  }
  before_dialog_.clear();
}

bool ShownScriptDialogs::any() {
  // The dialog was asked for but not yet found; it counts as shown.
  if (find_dialog_.pending()) return true;
  // A dialog that the user has answered has left the view (and is usually gone).
  std::erase_if(dialogs_, [this](const std::unique_ptr<WidgetRef>& ref) {
    const auto widget = ref->get();
    return !widget || gtk_widget_get_parent(widget.get()) != GTK_WIDGET(view_);
  });
  return !dialogs_.empty();
}

}  // namespace dorvale::platform::webkit
