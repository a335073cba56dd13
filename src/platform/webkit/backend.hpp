#pragma once

#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/app.hpp"
#include "platform/gobject_ptr.hpp"
#include "platform/webkit/app_core.hpp"
#include "platform/webkit/blocked_close_requests.hpp"
#include "platform/webkit/bridge_protocol.hpp"
#include "platform/webkit/main_thread.hpp"
#include "platform/webkit/popup_roster.hpp"
#include "platform/webkit/popup_window.hpp"
#include "platform/webkit/web_window.hpp"
#include "platform/webkit/window_handle.hpp"

namespace dorvale::platform::webkit {

/// What the application builder collected.
struct BackendParts {
  std::vector<std::unique_ptr<Plugin>> plugins;
  WindowEventHandler on_window_event;
  std::shared_ptr<StateRegistry> states;
  CommandHandler command_handler;
};

/// The application on GTK and WebKitGTK: one web context with the application scheme, the
/// windows and the pop-ups of their pages, the delivery of the pages' calls and the events.
/// Lives on the main thread.
class Backend final : public App, private WindowOwner, private PopupHost {
 public:
  /// Starts GTK and builds the application; the calling thread becomes the main thread.
  static Result<std::unique_ptr<Backend>> build(BackendParts parts, AppContext context);

  Backend(BackendParts parts, AppContext context);
  ~Backend() override;
  Backend(const Backend&) = delete;
  Backend& operator=(const Backend&) = delete;

  std::shared_ptr<AppHandle> handle() override { return core_; }
  int run() override { return core_->run_loop(); }

  // Main thread, for the application handle.
  Result<WindowPtr> create_window(WindowSpec spec);
  void emit(std::string_view event, const Json& payload, std::optional<std::string_view> label);

 private:
  struct Entry {
    std::shared_ptr<WebWindow> window;
    std::shared_ptr<WindowHandle> handle;
  };

  Result<void> start();
  Result<void> create_web_context();
  Result<void> set_default_icon();

  void on_script_message(WebWindow& window, const Result<Json>& message,
                         ScriptReply reply) override;
  void request_close(WebWindow& window) override;
  /// A close request of `toplevel` that a modal dialog held back from GTK's delivery.
  void request_blocked_close(GtkWindow* toplevel, GtkWidget* modal);
  void destroy_window(WebWindow& window) override;
  WebKitWebView* open_popup(WebKitWebView* opener) override;
  void close_popup(PopupWindow& popup) override;
  /// The label of the window that a pop-up opened by `opener`'s page belongs to: the window of
  /// that view, or the window its pop-up belongs to; null for any other view.
  const std::string* popup_owner(WebKitWebView* opener) const;
  /// Closes every pop-up of the window `label`, the pop-ups of its pop-ups included.
  void close_popups_of(std::string_view label);
  /// Hides `popup` at once and lets its GTK and WebKit objects go on a later turn of the loop.
  void dispose_popup(std::unique_ptr<PopupWindow> popup);

  Responder responder_for(WebWindow& window, ScriptReply reply);
  void route(WebWindow& window, CommandCall call, const Responder& responder);
  /// The framework's own commands ("plugin:app|...", "plugin:event|...", "plugin:window|...");
  /// false for any other plugin.
  bool handle_framework_command(WebWindow& window, const PluginCommand& command,
                                const Invocation& invocation);
  Entry* entry_of(const WebWindow& window);
  void notify(WindowHandle& handle, WindowEventKind kind);

  const std::shared_ptr<MainThread> main_;
  AppContext context_;
  std::vector<std::unique_ptr<Plugin>> plugins_;
  WindowEventHandler on_window_event_;
  CommandHandler command_handler_;
  const std::shared_ptr<AppCore> core_;
  GObjectPtr<WebKitWebContext> web_context_;
  SignalConnection download_signal_;
  std::map<std::string, Entry, std::less<>> windows_;
  PopupRoster<PopupWindow> popups_;
  bool ending_ = false;
  std::optional<BlockedCloseRequests> blocked_closes_;
};

}  // namespace dorvale::platform::webkit
