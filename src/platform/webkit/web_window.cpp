#include "platform/webkit/web_window.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/webkit/bridge_protocol.hpp"
#include "platform/webkit/bridge_script.hpp"
#include "platform/webkit/content_policy.hpp"
#include "platform/webkit/load_failure.hpp"
#include "platform/webkit/native_web_view.hpp"

namespace dorvale::platform::webkit {
namespace {

struct UserScriptUnref {
  void operator()(WebKitUserScript* script) const { webkit_user_script_unref(script); }
};
using UserScriptPtr = std::unique_ptr<WebKitUserScript, UserScriptUnref>;

}  // namespace

WebWindow::WebWindow(WindowOwner& owner, std::shared_ptr<MainThread> main,
                     WebKitWebContext* context, const WindowSpec& spec, WindowContent content,
                     std::string dev_server_url)
    : owner_(owner),
      main_(std::move(main)),
      label_(spec.label),
      content_kind_(content),
      dev_server_url_(std::move(dev_server_url)),
      bridge_key_(new_bridge_key()),
      on_navigation_(spec.on_navigation),
      width_(spec.width),
      height_(spec.height),
      content_(adopt(webkit_user_content_manager_new())) {
  const std::string channel(kBridgeChannel);
  const std::string script = bridge_script(bridge_key_);
  const UserScriptPtr user_script([&] {
    if (bridge_world() != nullptr) {
      return webkit_user_script_new_for_world(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                              WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                              bridge_world(), nullptr, nullptr);
    }
    return webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                  WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  }());
  webkit_user_content_manager_add_script(content_.get(), user_script.get());
  message_signal_ =
      SignalConnection(content_.get(), ("script-message-with-reply-received::" + channel).c_str(),
                       G_CALLBACK(&WebWindow::on_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(
      content_.get(), channel.c_str(), bridge_world());
  if (bridge_world() != nullptr) {
    const std::string scripts(kScriptChannel);
    script_pull_signal_ =
        SignalConnection(content_.get(), ("script-message-with-reply-received::" + scripts).c_str(),
                         G_CALLBACK(&WebWindow::on_script_pull), this);
    webkit_user_content_manager_register_script_message_handler_with_reply(
        content_.get(), scripts.c_str(), bridge_world());
  }

  view_ =
      retain_sink(WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                               "user-content-manager", content_.get(), nullptr)));
  policy_signal_ = SignalConnection(view_.get(), "decide-policy",
                                    G_CALLBACK(&WebWindow::on_decide_policy), this);
  load_signal_ =
      SignalConnection(view_.get(), "load-changed", G_CALLBACK(&WebWindow::on_load_changed), this);
  load_failed_signal_ =
      SignalConnection(view_.get(), "load-failed", G_CALLBACK(&WebWindow::on_load_failed), this);
  // Reached only when WebKit's own handler shows no error page for the failed load.
  no_error_page_signal_ = SignalConnection(
      view_.get(), "load-failed", G_CALLBACK(&WebWindow::on_no_error_page), this, G_CONNECT_AFTER);
  create_signal_ = SignalConnection(view_.get(), "create", G_CALLBACK(&WebWindow::on_create), this);
  close_watch_.emplace(view_.get(), [this] {
    const auto keep_alive = shared_from_this();
    owner_.destroy_window(*this);
  });
  terminated_signal_ = SignalConnection(view_.get(), "web-process-terminated",
                                        G_CALLBACK(&WebWindow::on_web_process_terminated), this);
  print_signal_ = refuse_printing(view_.get());

  if (content_kind_ == WindowContent::AppPages) {
    // A URL or file dropped on the view would replace the application's page.
    gtk_drag_dest_unset(GTK_WIDGET(view_.get()));
  }

  window_ = own_toplevel(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  GtkWindow* window = GTK_WINDOW(window_.get());
  gtk_window_set_title(window, spec.title.c_str());
  // The role carries the label, so that services such as the folder picker find their window.
  gtk_window_set_role(window, spec.label.c_str());
  gtk_window_set_default_size(window, width_, height_);
  gtk_window_set_resizable(window, spec.resizable ? TRUE : FALSE);
  if (spec.min_width || spec.min_height) {
    GdkGeometry geometry{};
    geometry.min_width = spec.min_width.value_or(0);
    geometry.min_height = spec.min_height.value_or(0);
    gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
  }
  delete_signal_ =
      SignalConnection(window_.get(), "delete-event", G_CALLBACK(&WebWindow::on_delete), this);

  gtk_widget_show(GTK_WIDGET(view_.get()));
  if (spec.visible) {
    gtk_container_add(GTK_CONTAINER(window_.get()), GTK_WIDGET(view_.get()));
    gtk_widget_show(window_.get());
    visible_ = true;
  } else {
    gtk_container_add(GTK_CONTAINER(offscreen()), GTK_WIDGET(view_.get()));
    gtk_widget_show(offscreen());
  }
}

WebWindow::~WebWindow() {
  disconnect_signals();
  fail_evaluations("the window closed before the script answered");
}

void WebWindow::disconnect_signals() {
  message_signal_.disconnect();
  script_pull_signal_.disconnect();
  policy_signal_.disconnect();
  load_signal_.disconnect();
  load_failed_signal_.disconnect();
  no_error_page_signal_.disconnect();
  create_signal_.disconnect();
  terminated_signal_.disconnect();
  delete_signal_.disconnect();
  if (close_watch_) close_watch_->stop();
}

const char* WebWindow::bridge_world() const {
  // A literal: NUL-terminated.
  return content_kind_ == WindowContent::OutsidePages ? kBridgeWorld.data() : nullptr;
}

bool WebWindow::from_bridge(const Json& message) const {
  return carries_bridge_key(message, bridge_key_);
}

GtkWidget* WebWindow::offscreen() {
  if (!offscreen_) {
    offscreen_ = own_toplevel(gtk_offscreen_window_new());
    gtk_window_set_default_size(GTK_WINDOW(offscreen_.get()), width_, height_);
  }
  return offscreen_.get();
}

Result<void> WebWindow::load(const std::string& url) {
  if (!g_uri_is_valid(url.c_str(), G_URI_FLAGS_NONE, nullptr)) {
    return Error{"invalid URL: " + url};
  }
  // Whatever the last load ended in, it is no longer the latest.
  load_failure_.reset();
  webkit_web_view_load_uri(view_.get(), url.c_str());
  return success();
}

std::string WebWindow::uri() const {
  const char* uri = webkit_web_view_get_uri(view_.get());
  return uri != nullptr ? std::string(uri) : std::string();
}

std::string WebWindow::caller_url() const {
  std::string current = uri();
  if (!committed_uri_.empty() && !same_origin(current, committed_uri_)) return committed_uri_;
  return current;
}

void WebWindow::move_view(GtkWidget* from, GtkWidget* to) {
  GtkWidget* view = GTK_WIDGET(view_.get());  // view_ keeps it alive while it has no parent
  gtk_container_remove(GTK_CONTAINER(from), view);
  gtk_container_add(GTK_CONTAINER(to), view);
}

void WebWindow::show() {
  if (visible_ || !open_) return;
  move_view(offscreen(), window_.get());
  gtk_widget_hide(offscreen());
  gtk_widget_show(window_.get());
  visible_ = true;
}

void WebWindow::hide() {
  if (!visible_) return;
  gtk_window_get_size(GTK_WINDOW(window_.get()), &width_, &height_);
  gtk_widget_hide(window_.get());
  move_view(window_.get(), offscreen());
  gtk_window_resize(GTK_WINDOW(offscreen()), width_, height_);
  gtk_widget_show(offscreen());
  visible_ = false;
}

void WebWindow::present() {
  if (!open_) return;
  show();
  gtk_window_present(GTK_WINDOW(window_.get()));
}

void WebWindow::evaluate(const std::string& script) {
  if (!first_page_loaded_) {
    scripts_awaiting_first_page_.push_back(script);
    return;
  }
  if (bridge_world() != nullptr) {
    scripts_.queue(script);
    return;
  }
  // The application's own page: its own code, which a gesture lends nothing it may not do.
  webkit_web_view_evaluate_javascript(view_.get(), script.c_str(),
                                      static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
}

void WebWindow::with_native(const std::function<void(NativeWebView&)>& fn) {
  WebViewAccess access(*this);
  fn(access);
}

std::uint64_t WebWindow::track_evaluation(NativeWebView::EvalCompletion done) {
  const auto id = next_evaluation_id_++;
  evaluations_.emplace(id, std::move(done));
  return id;
}

void WebWindow::finish_evaluation(std::uint64_t id, Result<std::string> result) {
  const auto found = evaluations_.find(id);
  if (found == evaluations_.end()) return;  // answered already
  const auto done = std::move(found->second);
  evaluations_.erase(found);
  done(std::move(result));
}

void WebWindow::fail_evaluations(const std::string& reason) {
  auto pending = std::exchange(evaluations_, {});
  for (auto& [id, done] : pending) done(Error{reason});
}

std::uint64_t WebWindow::keep_reply(ScriptReply reply) {
  const auto id = next_reply_id_++;
  replies_.emplace(id, std::move(reply));
  return id;
}

void WebWindow::answer(std::uint64_t id, const std::string& envelope) {
  const auto found = replies_.find(id);
  if (found == replies_.end()) return;
  ScriptReply reply = std::move(found->second);
  replies_.erase(found);
  reply.send(envelope);
}

void WebWindow::drop_reply(std::uint64_t id) {
  const auto found = replies_.find(id);
  if (found == replies_.end()) return;
  ScriptReply reply = std::move(found->second);
  replies_.erase(found);
}

void WebWindow::close_now() {
  open_ = false;
  fail_evaluations("the window closed before the script answered");
  disconnect_signals();
  scripts_.page_gone();
  gtk_widget_hide(window_.get());
  if (offscreen_) gtk_widget_hide(offscreen_.get());
  visible_ = false;
}

gboolean WebWindow::on_message(WebKitUserContentManager*, JSCValue* value,
                               WebKitScriptMessageReply* reply, gpointer self) {
  auto& window = *static_cast<WebWindow*>(self);
  const auto keep_alive = window.shared_from_this();
  // The bridge posts its calls as JSON text; anything else that reaches the channel is read as
  // the JSON of the value posted. A message without the window's bridge key is refused whatever
  // it holds, and is read only as far as its refusal needs.
  const Result<Json> message =
      read_posted_message(take_string(jsc_value_is_string(value) ? jsc_value_to_string(value)
                                                                 : jsc_value_to_json(value, 0)),
                          window.bridge_key_);
  window.owner_.on_script_message(window, message,
                                  ScriptReply(reply, jsc_value_get_context(value)));
  return TRUE;
}

gboolean WebWindow::on_script_pull(WebKitUserContentManager*, JSCValue* value,
                                   WebKitScriptMessageReply* reply, gpointer self) {
  auto& window = *static_cast<WebWindow*>(self);
  ScriptReply answer(reply, jsc_value_get_context(value));
  // A pull without the bridge's key ends unanswered.
  const auto pull = read_script_pull(value, window.bridge_key_);
  if (!pull) return TRUE;
  // A pop-up shares the window's content, its bridge included.
  window.scripts_.pull(pull->document, pull->first, pull->page, std::move(answer));
  return TRUE;
}

gboolean WebWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer self) {
  auto& window = *static_cast<WebWindow*>(self);
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      decide_response(WEBKIT_RESPONSE_POLICY_DECISION(decision));
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
      // Navigations of every frame pass here, sub-frames included.
      const bool allowed = window.allows_navigation(navigation_target(decision)) &&
                           (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION ||
                            window.content_kind_ == WindowContent::OutsidePages);
      if (allowed) return FALSE;
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  return FALSE;
}

bool WebWindow::allows_navigation(const char* uri) const {
  if (content_kind_ == WindowContent::OutsidePages) {
    // The application's own pages live in its own windows only.
    return uri == nullptr || !leads_to_app_pages(uri, dev_server_url_);
  }
  return uri != nullptr && is_local_page(uri, dev_server_url_);
}

void WebWindow::top_frame_commits(const std::string& url) {
  if (!on_navigation_) return;
  const auto keep_alive = shared_from_this();
  if (on_navigation_(url)) return;
  // Refused: the page has replaced the one before it already, so it goes as well, for an empty
  // page that is no navigation of its own.
  navigation_.refused();
  webkit_web_view_load_uri(view_.get(), std::string(TopFrameNavigation::kBlankPage).c_str());
}

void WebWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  auto& window = *static_cast<WebWindow*>(self);
  switch (event) {
    case WEBKIT_LOAD_STARTED:
    case WEBKIT_LOAD_REDIRECTED:
      // Nothing is shown yet: the load may still end without a page of its own.
      return;
    case WEBKIT_LOAD_COMMITTED:
      // A new document: whatever the old one listened to went with it.
      window.committed_uri_ = window.uri();
      window.listeners_.clear();
      window.scripts_.document_committed(window.committed_uri_);
      if (auto navigation = window.navigation_.committed(window.committed_uri_)) {
        // A page of its own, not the error page that stands in for a failed load.
        window.load_failure_.reset();
        window.top_frame_commits(*navigation);
      }
      return;
    case WEBKIT_LOAD_FINISHED:
      if (window.first_page_loaded_) return;
      window.first_page_loaded_ = true;
      for (const auto& script : std::exchange(window.scripts_awaiting_first_page_, {})) {
        window.evaluate(script);
      }
      return;
  }
}

gboolean WebWindow::on_load_failed(WebKitWebView*, WebKitLoadEvent, const char* uri, GError* error,
                                   gpointer self) {
  auto& window = *static_cast<WebWindow*>(self);
  const std::string failed_uri = uri != nullptr ? uri : "";
  // Noted even without a URI, so that the handler after WebKit's own has one to take back.
  window.navigation_.failed(failed_uri);
  if (auto failure = describe_load_failure(error, failed_uri)) {
    window.load_failure_ = std::move(failure);
  }
  return FALSE;  // WebKit's own handler decides whether to show an error page
}

gboolean WebWindow::on_no_error_page(WebKitWebView*, WebKitLoadEvent, const char*, GError*,
                                     gpointer self) {
  static_cast<WebWindow*>(self)->navigation_.no_error_page();
  return FALSE;
}

GtkWidget* WebWindow::on_create(WebKitWebView* view, WebKitNavigationAction*, gpointer self) {
  auto& window = *static_cast<WebWindow*>(self);
  if (window.content_kind_ != WindowContent::OutsidePages) return nullptr;
  WebKitWebView* popup = window.owner_.open_popup(view);
  return popup != nullptr ? GTK_WIDGET(popup) : nullptr;
}

void WebWindow::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                          gpointer self) {
  // The page died, and whatever it listened to with it: a close request must not wait for it,
  // nor one that it was handed already. The scripts meant for that page go with it, and so do
  // those given until the window shows a page again, the first page's included.
  auto& window = *static_cast<WebWindow*>(self);
  const auto keep_alive = window.shared_from_this();
  window.listeners_.clear();
  window.scripts_.page_gone();
  window.first_page_loaded_ = true;
  window.scripts_awaiting_first_page_.clear();
  if (window.close_watch_) window.close_watch_->web_process_gone();
}

gboolean WebWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  auto& window = *static_cast<WebWindow*>(self);
  const auto keep_alive = window.shared_from_this();
  window.owner_.request_close(window);
  return TRUE;  // the owner decides whether the window goes
}

}  // namespace dorvale::platform::webkit
