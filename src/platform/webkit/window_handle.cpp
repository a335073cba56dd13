/*
 * Implements the thread-safe window handle by running each operation on the main thread against a
 * weak reference to its WebWindow. Reads go through read_window and fall back to a default value,
 * actions go through on_window and wait, and with_webview only posts. Each path re-checks on the
 * main thread that the window still lives and is open.
 */
#include "platform/webkit/window_handle.hpp"

#include <utility>

namespace dorvale::platform::webkit {

WindowHandle::WindowHandle(std::string label, std::shared_ptr<MainThread> main,
                           std::weak_ptr<WebWindow> window)
    : label_(std::move(label)), main_(std::move(main)), window_(std::move(window)) {}

Error WindowHandle::gone() const { return Error{"window `" + label_ + "` no longer exists"}; }

Result<void> WindowHandle::on_window(const std::function<Result<void>(WebWindow&)>& fn) const {
  auto result = main_->call([&]() -> Result<void> {
    const auto window = window_.lock();
    // A live pointer alone is not enough: a window the application has let go may stay alive until
    // it is torn down, and only is_open tells the two apart.
    if (!window || !window->is_open()) return gone();
    return fn(*window);
  });
  // An empty answer from call means fn never ran; the caller sees the same gone error as for a
  // closed window.
  if (!result) return gone();
  return std::move(*result);
}

std::string WindowHandle::url() const {
  return read_window([](const WebWindow& window) { return window.uri(); }, std::string());
}

bool WindowHandle::is_visible() const {
  return read_window([](const WebWindow& window) { return window.visible(); }, false);
}

std::optional<std::string> WindowHandle::load_failure() const {
  return read_window([](const WebWindow& window) { return window.load_failure(); },
                     std::optional<std::string>());
}

Result<void> WindowHandle::navigate(const std::string& url) {
  return on_window([&](WebWindow& window) { return window.load(url); });
}

Result<void> WindowHandle::show() {
  return on_window([](WebWindow& window) {
    window.show();
    return success();
  });
}

Result<void> WindowHandle::hide() {
  return on_window([](WebWindow& window) {
    window.hide();
    return success();
  });
}

Result<void> WindowHandle::set_focus() {
  return on_window([](WebWindow& window) {
    window.present();
    return success();
  });
}

Result<void> WindowHandle::close() {
  return on_window([](WebWindow& window) {
    window.owner().request_close(window);
    return success();
  });
}

Result<void> WindowHandle::destroy() {
  return on_window([](WebWindow& window) {
    window.owner().destroy_window(window);
    return success();
  });
}

Result<void> WindowHandle::eval(const std::string& script) {
  return on_window([&](WebWindow& window) {
    window.evaluate(script);
    return success();
  });
}

Result<void> WindowHandle::with_webview(std::function<void(NativeWebView&)> fn) {
  // The handle's own flag is checked first because this call does not wait for the main thread.
  // The posted task checks again, since the window can close between posting and running; in that
  // case fn is dropped unrun.
  if (!open_) return gone();
  const bool queued = main_->post([window = window_, fn = std::move(fn)] {
    const auto alive = window.lock();
    if (alive && alive->is_open()) alive->with_native(fn);
  });
  if (!queued) return gone();
  return success();
}

}  // namespace dorvale::platform::webkit
