/*
 * Puts a pop-up's web view, related to its opener, into a GTK toplevel that stays hidden until the
 * page is ready to show. Signal handlers hand close, delete and nested window requests to the
 * host. They also apply the content policy to navigations and responses and mirror the page title.
 * close_now cuts the handlers and hides the window, and the host decides when it is destroyed.
 */
#include "platform/webkit/popup_window.hpp"

#include <utility>

#include "platform/webkit/content_policy.hpp"

namespace dorvale::platform::webkit {
namespace {

/// The size of a pop-up whose page asked for none.
constexpr int kDefaultWidth = 800;
// This default applies unless ready-to-show brings a positive geometry.
constexpr int kDefaultHeight = 600;

}  // namespace

PopupWindow::PopupWindow(PopupHost& host, WebKitWebView* opener, std::string dev_server_url)
    : host_(host),
      dev_server_url_(std::move(dev_server_url)),
      // A related view takes the user content of the view it is related to, whatever content
      // it is given: the opener's bridge is in this page too, in its own world (see the class).
      view_(retain_sink(
          WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", opener, nullptr)))),
      window_(own_toplevel(gtk_window_new(GTK_WINDOW_TOPLEVEL))) {
  // Every handler is given `this`, so all must be disconnected before the pop-up goes; the
  // destructor and close_now do that.
  ready_signal_ = SignalConnection(view_.get(), "ready-to-show",
                                   G_CALLBACK(&PopupWindow::on_ready_to_show), this);
  close_signal_ = SignalConnection(view_.get(), "close", G_CALLBACK(&PopupWindow::on_close), this);
  create_signal_ =
      SignalConnection(view_.get(), "create", G_CALLBACK(&PopupWindow::on_create), this);
  policy_signal_ = SignalConnection(view_.get(), "decide-policy",
                                    G_CALLBACK(&PopupWindow::on_decide_policy), this);
  title_signal_ =
      SignalConnection(view_.get(), "notify::title", G_CALLBACK(&PopupWindow::on_title), this);
  delete_signal_ =
      SignalConnection(window_.get(), "delete-event", G_CALLBACK(&PopupWindow::on_delete), this);
  print_signal_ = refuse_printing(view_.get());
  gtk_window_set_default_size(GTK_WINDOW(window_.get()), kDefaultWidth, kDefaultHeight);
  // Only the view is shown here; the window itself waits for ready-to-show.
  gtk_widget_show(GTK_WIDGET(view_.get()));
  gtk_container_add(GTK_CONTAINER(window_.get()), GTK_WIDGET(view_.get()));
}

PopupWindow::~PopupWindow() { disconnect(); }

void PopupWindow::disconnect() {
  ready_signal_.disconnect();
  close_signal_.disconnect();
  create_signal_.disconnect();
  policy_signal_.disconnect();
  title_signal_.disconnect();
  delete_signal_.disconnect();
}

void PopupWindow::close_now() {
  // Disconnecting first means no signal reaches this pop-up once it is hidden and waiting for the
  // host.
  disconnect();
  gtk_widget_hide(window_.get());
}

void PopupWindow::on_ready_to_show(WebKitWebView* view, gpointer self) {
  auto& popup = *static_cast<PopupWindow*>(self);
  GdkRectangle geometry{};
  webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(view), &geometry);
  // A zero or negative width or height keeps the default 800×600.
  if (geometry.width > 0 && geometry.height > 0) {
    gtk_window_resize(GTK_WINDOW(popup.window_.get()), geometry.width, geometry.height);
  }
  gtk_widget_show(popup.window_.get());
}

void PopupWindow::on_close(WebKitWebView*, gpointer self) {
  auto& popup = *static_cast<PopupWindow*>(self);
  popup.host_.close_popup(popup);
}

GtkWidget* PopupWindow::on_create(WebKitWebView* view, WebKitNavigationAction*, gpointer self) {
  // Nested pop-ups go through the host; a null answer refuses the new window.
  WebKitWebView* created = static_cast<PopupWindow*>(self)->host_.open_popup(view);
  return created != nullptr ? GTK_WIDGET(created) : nullptr;
}

gboolean PopupWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                       WebKitPolicyDecisionType type, gpointer self) {
  // Responses of any frame are always decided here and never left to the default handler.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    decide_response(WEBKIT_RESPONSE_POLICY_DECISION(decision));
    return TRUE;
  }
  // Navigations of every frame, and the windows its pages open, pass here.
  const char* target = navigation_target(decision);
  // FALSE leaves the navigation to the default handling; only targets among the application's
  // pages are ignored.
  if (target == nullptr ||
      !leads_to_app_pages(target, static_cast<PopupWindow*>(self)->dev_server_url_)) {
    return FALSE;
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

void PopupWindow::on_title(GObject*, GParamSpec*, gpointer self) {
  auto& popup = *static_cast<PopupWindow*>(self);
  const char* title = webkit_web_view_get_title(popup.view_.get());
  // A null title clears the window title rather than keeping the old one.
  gtk_window_set_title(GTK_WINDOW(popup.window_.get()), title != nullptr ? title : "");
}

gboolean PopupWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  auto& popup = *static_cast<PopupWindow*>(self);
  popup.host_.close_popup(popup);
  // TRUE stops GTK from destroying the window on its own.
  return TRUE;  // the host destroys the window
}

}  // namespace dorvale::platform::webkit
