#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <vector>

#include "platform/gobject_ptr.hpp"
#include "platform/webkit/main_loop_timer.hpp"

namespace dorvale::platform::webkit {

/// Whether a web view shows one of its page's script dialogs (an alert, a confirmation, a
/// prompt, the leave-page question) now. WebKit draws them inside the view as widgets of its
/// own; they are told from the view's other widgets as the ones that came with the dialog.
/// Main thread only.
class ShownScriptDialogs {
 public:
  explicit ShownScriptDialogs(WebKitWebView* view);
  ShownScriptDialogs(const ShownScriptDialogs&) = delete;
  ShownScriptDialogs& operator=(const ShownScriptDialogs&) = delete;
  ~ShownScriptDialogs();

  /// True while a dialog is shown: from the page's request until the user has answered it.
  bool any();
  /// Stops following the view.
  void disconnect();

 private:
  /// A weak reference to a widget; it stays in place, as GObject keeps its address.
  class WidgetRef {
   public:
    explicit WidgetRef(GtkWidget* widget) { g_weak_ref_init(&ref_, widget); }
    ~WidgetRef() { g_weak_ref_clear(&ref_); }
    WidgetRef(const WidgetRef&) = delete;
    WidgetRef& operator=(const WidgetRef&) = delete;
    /// The widget with a reference of the caller's, or null once it is gone.
    GObjectPtr<GtkWidget> get() { return GObjectPtr<GtkWidget>(GTK_WIDGET(g_weak_ref_get(&ref_))); }

   private:
    GWeakRef ref_;
  };

  static gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer self);
  std::vector<GtkWidget*> children() const;
  /// Keeps the view's widgets that were not there before the dialog was asked for.
  void keep_new_widgets();

  WebKitWebView* view_;
  /// The view's widgets when the last dialog was asked for; compared, never dereferenced.
  std::vector<GtkWidget*> before_dialog_;
  /// Pending while WebKit's own handler puts the asked-for dialog up.
  MainLoopTimer find_dialog_;
  std::vector<std::unique_ptr<WidgetRef>> dialogs_;
  SignalConnection dialog_signal_;
};

}  // namespace dorvale::platform::webkit
