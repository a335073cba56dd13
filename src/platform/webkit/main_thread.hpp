#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

#include "platform/runtime/oneshot.hpp"
#include "platform/runtime/unique_function.hpp"

namespace dorvale::platform::webkit {

/// The queue of work for the main thread, which owns every GTK and WebKit object. Work posted
/// from any thread runs in order from the default GLib main context. Once closed (the
/// application is ending), posting fails and work still queued is dropped without running, so
/// that a thread waiting for its result wakes at once.
class MainThread : public std::enable_shared_from_this<MainThread> {
 public:
  class Key {
    friend class MainThread;
    Key() = default;
  };

  /// The calling thread becomes the main thread.
  static std::shared_ptr<MainThread> create();
  explicit MainThread(Key);

  MainThread(const MainThread&) = delete;
  MainThread& operator=(const MainThread&) = delete;

  bool is_current() const { return std::this_thread::get_id() == owner_; }

  /// Queues `work` for the main thread; it never runs inside this call, not even when called
  /// on the main thread. False (and `work` dropped) once closed.
  bool post(runtime::UniqueFunction work);

  /// Runs `fn` on the main thread and answers its result: at once when called there, else
  /// queued and waited for. None when the queue is closed before `fn` ran.
  template <class F>
  auto call(F&& fn) -> std::optional<std::invoke_result_t<F&>> {
    using R = std::invoke_result_t<F&>;
    if (is_current()) {
      if (is_closed()) return std::nullopt;
      return std::optional<R>(fn());
    }
    auto [reply, receiver] = runtime::make_oneshot<R>();
    const bool queued =
        post([&fn, sender = std::move(reply)]() mutable { std::move(sender).send(fn()); });
    if (!queued) return std::nullopt;
    auto received = receiver.wait();
    return std::move(received.value);
  }

  bool is_closed() const;
  /// Drops queued work and refuses new work. Main thread only.
  void close();

 private:
  void schedule_locked();
  static int dispatch(void* self);
  void run_queued();

  const std::thread::id owner_;
  mutable std::mutex mutex_;
  std::deque<runtime::UniqueFunction> queue_;
  bool scheduled_ = false;
  bool closed_ = false;
};

}  // namespace dorvale::platform::webkit
