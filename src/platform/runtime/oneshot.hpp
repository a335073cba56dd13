#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/runtime/stop_control.hpp"

namespace dorvale::platform::runtime {

namespace detail {
template <class T>
struct OneShotChannel {
  std::mutex mutex;
  std::condition_variable_any ready;
  std::optional<T> value;
  bool sender_gone = false;
  bool receiver_gone = false;
};
}  // namespace detail

/// Sending end of a one-shot channel. Move-only; dropping it without sending closes the
/// channel, which wakes the receiver at once.
template <class T>
class OneShotSender {
 public:
  explicit OneShotSender(std::shared_ptr<detail::OneShotChannel<T>> channel)
      : channel_(std::move(channel)) {}
  OneShotSender(OneShotSender&&) noexcept = default;
  OneShotSender& operator=(OneShotSender&& other) noexcept {
    if (this != &other) {
      close();
      channel_ = std::move(other.channel_);
    }
    return *this;
  }
  OneShotSender(const OneShotSender&) = delete;
  OneShotSender& operator=(const OneShotSender&) = delete;
  ~OneShotSender() { close(); }

  /// Delivers the value. Returns false (and drops the value) when the receiver is gone.
  bool send(T value) && {
    auto channel = std::move(channel_);
    if (!channel) return false;
    std::lock_guard lock(channel->mutex);
    channel->sender_gone = true;
    if (channel->receiver_gone) return false;
    channel->value = std::move(value);
    channel->ready.notify_all();
    return true;
  }

 private:
  void close() {
    if (!channel_) return;
    {
      std::lock_guard lock(channel_->mutex);
      channel_->sender_gone = true;
      channel_->ready.notify_all();
    }
    channel_.reset();
  }

  std::shared_ptr<detail::OneShotChannel<T>> channel_;
};

enum class RecvStatus { Value, Closed, TimedOut };

template <class T>
struct RecvResult {
  RecvStatus status;
  std::optional<T> value;
};

/// Receiving end of a one-shot channel. Waiting blocks the calling thread: use it on
/// worker threads only, never on the main thread. On a worker of a run time, a wait also ends
/// when the run time stops: the channel then counts as closed.
template <class T>
class OneShotReceiver {
 public:
  explicit OneShotReceiver(std::shared_ptr<detail::OneShotChannel<T>> channel)
      : channel_(std::move(channel)) {}
  OneShotReceiver(OneShotReceiver&&) noexcept = default;
  OneShotReceiver& operator=(OneShotReceiver&&) noexcept = default;
  OneShotReceiver(const OneShotReceiver&) = delete;
  OneShotReceiver& operator=(const OneShotReceiver&) = delete;
  ~OneShotReceiver() {
    if (!channel_) return;
    std::lock_guard lock(channel_->mutex);
    channel_->receiver_gone = true;
    channel_->value.reset();
  }

  RecvResult<T> wait_until(std::chrono::steady_clock::time_point deadline) {
    const std::stop_token stop = current_stop_token();
    std::unique_lock lock(channel_->mutex);
    const bool settled = channel_->ready.wait_until(lock, stop, deadline, [this] {
      return channel_->value.has_value() || channel_->sender_gone;
    });
    return take(settled || stop.stop_requested());
  }

  RecvResult<T> wait() {
    const std::stop_token stop = current_stop_token();
    std::unique_lock lock(channel_->mutex);
    channel_->ready.wait(lock, stop,
                         [this] { return channel_->value.has_value() || channel_->sender_gone; });
    return take(true);
  }

 private:
  RecvResult<T> take(bool settled) {
    if (channel_->value.has_value()) {
      RecvResult<T> result{RecvStatus::Value, std::move(channel_->value)};
      channel_->value.reset();
      return result;
    }
    return {settled ? RecvStatus::Closed : RecvStatus::TimedOut, std::nullopt};
  }

  std::shared_ptr<detail::OneShotChannel<T>> channel_;
};

template <class T>
std::pair<OneShotSender<T>, OneShotReceiver<T>> make_oneshot() {
  auto channel = std::make_shared<detail::OneShotChannel<T>>();
  return {OneShotSender<T>(channel), OneShotReceiver<T>(channel)};
}

}  // namespace dorvale::platform::runtime
