#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/result.hpp"

namespace dorvale::platform {

/// Called on the main thread with the URL of every page that a window's top frame commits, its
/// first page, the end of a redirect, reloads and history navigations included (sub-frames
/// never reach it), before the page loads any further. A load that ends without a page of its
/// own (an answer without content, a refused response, a failed connection) is no navigation.
/// The answer keeps the page (true) or refuses it (false): the window then drops it for an
/// empty page. The page's request has been answered by then, and its first scripts may have
/// run: a refusal keeps a page from staying, not from being asked for.
using NavigationHook = std::function<bool(const std::string& url)>;

/// What a window shows: one of the application's own pages (a path served from the embedded
/// files, e.g. "index.html") or an external URL.
struct WindowUrl {
  enum class Kind { App, External };
  Kind kind = Kind::App;
  std::string value;

  static WindowUrl app(std::string path) { return {Kind::App, std::move(path)}; }
  static WindowUrl external(std::string url) { return {Kind::External, std::move(url)}; }
};

struct WindowSpec {
  std::string label;
  WindowUrl url;
  std::string title;
  int width = 800;
  int height = 600;
  std::optional<int> min_width;
  std::optional<int> min_height;
  bool visible = true;
  bool resizable = true;
  NavigationHook on_navigation;  // empty: every navigation is allowed
};

/// The platform web view, reachable only inside `Window::with_webview`, on the main thread.
class NativeWebView {
 public:
  virtual ~NativeWebView() = default;

  /// Completion of a DevTools-style call: an error text, or the method's result as JSON text.
  using DevToolsCompletion =
      std::function<void(std::optional<std::string> error, std::string result_json)>;

  /// Starts a DevTools-protocol-shaped call. Fails at once when the call cannot be started;
  /// otherwise `done` is called later on the main thread, exactly once.
  virtual Result<void> call_devtools_protocol_method(const std::string& method,
                                                     const std::string& params_json,
                                                     DevToolsCompletion done) = 0;

  /// Runs `script` as the body of an async function and hands its awaited return value back
  /// as JSON text ("null" for undefined); a thrown error or rejection gives its message.
  /// With `page_world` it runs in the page's own world, else in the bridge world. Used by
  /// tests and tooling.
  using EvalCompletion = std::function<void(Result<std::string> json)>;
  virtual void evaluate_for_result(const std::string& script, bool page_world,
                                   EvalCompletion done) = 0;
};

/// A thread-safe handle of one web-view window. Every operation runs on the main thread: called
/// from a worker it is marshalled there and waited for; called on the main thread it runs at
/// once. A handle outlives its window: operations on a window that is gone fail.
class Window {
 public:
  virtual ~Window() = default;

  virtual const std::string& label() const = 0;
  /// The web view's current URL as the native side knows it.
  virtual std::string url() const = 0;

  virtual Result<void> navigate(const std::string& url) = 0;
  /// While the window shows the engine's error page for its latest top-level load, which
  /// failed (no connection, a name that does not resolve, a TLS failure, a time-out): the
  /// engine's words for the failure, followed by the address in parentheses. Nothing while it
  /// shows a page, or has yet to show its first, and nothing for a load that was cancelled or
  /// replaced by another. A new load that the window is asked for (`navigate`) ends it.
  virtual std::optional<std::string> load_failure() const = 0;
  virtual Result<void> show() = 0;
  virtual Result<void> hide() = 0;
  virtual Result<void> set_focus() = 0;
  virtual bool is_visible() const = 0;
  /// A close request: goes to the page while it has a close-request listener, else closes.
  virtual Result<void> close() = 0;
  /// Removes the window at once.
  virtual Result<void> destroy() = 0;
  /// Starts a script in the window's bridge world, after the scripts started before it; its
  /// value is ignored. Fails only when the script cannot be started (the window is gone).
  virtual Result<void> eval(const std::string& script) = 0;
  /// Hands `fn` to the main thread with the platform web view, without waiting for it to run.
  /// Fails at once when the window is gone.
  virtual Result<void> with_webview(std::function<void(NativeWebView&)> fn) = 0;
};

using WindowPtr = std::shared_ptr<Window>;

enum class WindowEventKind { CloseRequested, Destroyed, Focused, Unfocused, Resized, Moved };

struct WindowEvent {
  WindowEventKind kind;
};

}  // namespace dorvale::platform
