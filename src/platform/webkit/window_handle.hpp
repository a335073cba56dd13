#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/webkit/main_thread.hpp"
#include "platform/webkit/web_window.hpp"
#include "platform/window.hpp"

namespace dorvale::platform::webkit {

/// The thread-safe handle of one window. It refers to that window only: once the window is
/// gone, every operation fails, even when a new window has taken the label.
class WindowHandle final : public Window {
 public:
  WindowHandle(std::string label, std::shared_ptr<MainThread> main,
               std::weak_ptr<WebWindow> window);

  const std::string& label() const override { return label_; }
  std::string url() const override;
  Result<void> navigate(const std::string& url) override;
  std::optional<std::string> load_failure() const override;
  Result<void> show() override;
  Result<void> hide() override;
  Result<void> set_focus() override;
  bool is_visible() const override;
  Result<void> close() override;
  Result<void> destroy() override;
  Result<void> eval(const std::string& script) override;
  Result<void> with_webview(std::function<void(NativeWebView&)> fn) override;

  /// The application let the window go. Main thread.
  void mark_closed() { open_ = false; }

 private:
  /// Runs `fn` with the window on the main thread and waits for it.
  Result<void> on_window(const std::function<Result<void>(WebWindow&)>& fn) const;
  /// Answers `read` of the open window, read on the main thread, or `absent` once it is gone.
  template <class T, class Read>
  T read_window(const Read& read, T absent) const {
    auto result = main_->call([&]() -> T {
      const auto window = window_.lock();
      return window && window->is_open() ? T(read(*window)) : absent;
    });
    return result ? std::move(*result) : std::move(absent);
  }
  Error gone() const;

  const std::string label_;
  const std::shared_ptr<MainThread> main_;
  const std::weak_ptr<WebWindow> window_;
  std::atomic<bool> open_{true};
};

}  // namespace dorvale::platform::webkit
