#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gobject_ptr.hpp"
#include "platform/json.hpp"
#include "platform/result.hpp"
#include "platform/webkit/close_watch.hpp"
#include "platform/webkit/event_listeners.hpp"
#include "platform/webkit/main_thread.hpp"
#include "platform/webkit/script_delivery.hpp"
#include "platform/webkit/script_reply.hpp"
#include "platform/webkit/top_frame_navigation.hpp"
#include "platform/webkit/toplevel_ptr.hpp"
#include "platform/window.hpp"

namespace dorvale::platform::webkit {

class WebWindow;

/// What a window reports to the application that owns it. Called on the main thread.
class WindowOwner {
 public:
  /// A message the window's bridge posted (null when it was no JSON value at all), or the
  /// refusal of one that cannot be read.
  virtual void on_script_message(WebWindow& window, const Result<Json>& message,
                                 ScriptReply reply) = 0;
  /// A close request (the close button, the page, or native code).
  virtual void request_close(WebWindow& window) = 0;
  /// Removes the window at once.
  virtual void destroy_window(WebWindow& window) = 0;
  /// A pop-up for a page of `opener` that opens a window: its web view, or null to refuse.
  virtual WebKitWebView* open_popup(WebKitWebView* opener) = 0;

 protected:
  ~WindowOwner() = default;
};

/// What a window shows, and so what its pages may do.
enum class WindowContent {
  /// The application's own pages (its scheme, or the development server): the bridge lives in
  /// the page's world; a navigation of any frame to anything else is refused, nothing can be
  /// dropped on the view, and no page opens a window.
  AppPages,
  /// Outside pages: the bridge lives in a script world of its own; a page that opens a window
  /// gets a plain pop-up window; no frame goes to the application's own pages.
  OutsidePages,
};

/// The GTK and WebKit side of one web-view window. Main thread only. No window downloads:
/// responses that cannot be shown in place are refused; no page prints.
///
/// A visible window's web view sits in its GtkWindow. A hidden window's web view sits in a
/// shown GtkOffscreenWindow of the same size, where it keeps loading, running scripts and
/// drawing (snapshots need a drawn view); showing and hiding move the view between the two
/// without reloading it.
class WebWindow : public std::enable_shared_from_this<WebWindow> {
 public:
  /// `dev_server_url`: where the application's pages come from in a development build (empty
  /// otherwise).
  WebWindow(WindowOwner& owner, std::shared_ptr<MainThread> main, WebKitWebContext* context,
            const WindowSpec& spec, WindowContent content, std::string dev_server_url);
  ~WebWindow();
  WebWindow(const WebWindow&) = delete;
  WebWindow& operator=(const WebWindow&) = delete;

  const std::string& label() const { return label_; }
  WindowOwner& owner() { return owner_; }
  /// Starts loading a URL.
  Result<void> load(const std::string& url);
  /// The failure of the latest top-level load while the engine's error page stands in for it
  /// (see Window::load_failure).
  const std::optional<std::string>& load_failure() const { return load_failure_; }
  /// The web view's current URI.
  std::string uri() const;
  /// The URL of the document that posts messages now: the current URI when it is on the
  /// origin of the last committed document, else that document's URI (a navigation that has
  /// not committed yet does not lend its URL to the page still shown).
  std::string caller_url() const;

  void show();
  void hide();
  /// Shows the window (when hidden) and brings it to the front with the keyboard focus.
  void present();
  bool visible() const { return visible_; }

  /// Starts a script in the bridge's world; its value is ignored. Scripts run in the order
  /// given. Where the bridge lives in a world of its own, they are not evaluated but handed to
  /// the bridge (see ScriptDelivery), so that they lend the page no gesture of the user.
  void evaluate(const std::string& script);
  /// Runs `fn` with the platform web view.
  void with_native(const std::function<void(NativeWebView&)>& fn);

  WebKitWebView* view() const { return view_.get(); }
  /// The script world of the bridge: null for the page's own world.
  const char* bridge_world() const;
  const std::shared_ptr<MainThread>& main_thread() const { return main_; }
  /// Whether a posted message comes from this window's own bridge (of its top frame), and not
  /// from a frame that posts into the channel by itself.
  bool from_bridge(const Json& message) const;

  /// Keeps the completion of a script evaluated for its result until `finish_evaluation`; a
  /// window that closes answers what is still pending itself, so every completion runs once.
  std::uint64_t track_evaluation(NativeWebView::EvalCompletion done);
  void finish_evaluation(std::uint64_t id, Result<std::string> result);

  EventListeners& listeners() { return listeners_; }

  /// A close request is handed to the page: answers its number, which the page names when it
  /// keeps the window. From now on a page that can no longer answer it does not keep the window
  /// open (the window is then removed through the owner, possibly within this call).
  std::uint64_t close_request_handed_to_page() {
    return close_watch_ ? close_watch_->request_handed_to_page() : 0;
  }
  /// The page keeps the window in answer to close request `request` (see CloseWatch).
  void page_kept_window(std::uint64_t request) {
    if (close_watch_) close_watch_->page_kept_window(request);
  }
  /// Whether `toplevel` is this window's own GTK window.
  bool is_toplevel(const GtkWindow* toplevel) const {
    return GTK_WIDGET(toplevel) == window_.get();
  }

  /// Keeps a reply until `answer` or `drop_reply` with the id it answers.
  std::uint64_t keep_reply(ScriptReply reply);
  void answer(std::uint64_t id, const std::string& envelope);
  void drop_reply(std::uint64_t id);

  /// False once the application has let the window go (it may still be torn down later).
  bool is_open() const { return open_; }
  /// Hides the window at once and marks it closed; it answers nothing any more.
  void close_now();

 private:
  GtkWidget* offscreen();
  /// Stops every signal of the view and the window from reaching this object.
  void disconnect_signals();
  void fail_evaluations(const std::string& reason);
  void move_view(GtkWidget* from, GtkWidget* to);
  /// The top frame committed a page that is a navigation to `url`: tells the hook, and replaces
  /// a page that it refuses with an empty one.
  void top_frame_commits(const std::string& url);
  /// Whether a frame of this window may show `uri`.
  bool allows_navigation(const char* uri) const;

  static gboolean on_message(WebKitUserContentManager* manager, JSCValue* value,
                             WebKitScriptMessageReply* reply, gpointer self);
  static gboolean on_script_pull(WebKitUserContentManager* manager, JSCValue* value,
                                 WebKitScriptMessageReply* reply, gpointer self);
  static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static gboolean on_load_failed(WebKitWebView* view, WebKitLoadEvent event, const char* uri,
                                 GError* error, gpointer self);
  static gboolean on_no_error_page(WebKitWebView* view, WebKitLoadEvent event, const char* uri,
                                   GError* error, gpointer self);
  static GtkWidget* on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer self);
  static void on_web_process_terminated(WebKitWebView* view,
                                        WebKitWebProcessTerminationReason reason, gpointer self);
  static gboolean on_delete(GtkWidget* widget, GdkEvent* event, gpointer self);

  WindowOwner& owner_;
  std::shared_ptr<MainThread> main_;
  std::string label_;
  WindowContent content_kind_;
  std::string dev_server_url_;
  std::string bridge_key_;
  NavigationHook on_navigation_;
  int width_;
  int height_;
  bool visible_ = false;
  bool open_ = true;
  std::string committed_uri_;
  TopFrameNavigation navigation_;
  /// Set when a top-level load fails and the engine shows its error page in its place; ended by
  /// the next load asked for and by the next page that commits.
  std::optional<std::string> load_failure_;
  /// Scripts evaluated before the window's first page had loaded: they wait for that page
  /// instead of running in the blank document that it replaces.
  bool first_page_loaded_ = false;
  std::vector<std::string> scripts_awaiting_first_page_;
  /// The scripts on their way to the bridge's world, where it is a world of its own.
  ScriptDelivery<ScriptReply> scripts_;
  EventListeners listeners_;
  std::uint64_t next_reply_id_ = 1;

  GObjectPtr<WebKitUserContentManager> content_;
  GObjectPtr<WebKitWebView> view_;
  ToplevelPtr offscreen_;
  ToplevelPtr window_;
  std::map<std::uint64_t, ScriptReply> replies_;
  std::uint64_t next_evaluation_id_ = 1;
  std::map<std::uint64_t, NativeWebView::EvalCompletion> evaluations_;
  /// Made with the view, which it follows.
  std::optional<CloseWatch> close_watch_;
  // Declared last so they are disconnected first.
  SignalConnection message_signal_;
  SignalConnection script_pull_signal_;
  SignalConnection policy_signal_;
  SignalConnection load_signal_;
  SignalConnection load_failed_signal_;
  SignalConnection no_error_page_signal_;
  SignalConnection create_signal_;
  SignalConnection terminated_signal_;
  SignalConnection delete_signal_;
  /// Refuses the pages' print requests for as long as this object lives, also while the window
  /// is closing (the handler reaches nothing of this object).
  SignalConnection print_signal_;
};

}  // namespace dorvale::platform::webkit
