#include "platform/runtime/stop_control.hpp"

#include <utility>

namespace dorvale::platform::runtime {
namespace {

// Per worker thread, set once when the worker starts: the run time that the thread serves.
thread_local std::shared_ptr<StopControl> this_thread_control;

}  // namespace

StopControl::Hold& StopControl::Hold::operator=(Hold&& other) noexcept {
  if (this != &other) {
    release();
    control_ = std::move(other.control_);
  }
  return *this;
}

void StopControl::Hold::release() {
  if (!control_) return;
  {
    std::lock_guard lock(control_->mutex_);
    --control_->holds_;
  }
  control_->released_.notify_all();
  control_.reset();
}

std::optional<StopControl::Hold> StopControl::hold() {
  std::lock_guard lock(mutex_);
  // The stop is marked under the same lock, so a hold is either counted before it or refused.
  if (stopping_) return std::nullopt;
  ++holds_;
  return Hold(shared_from_this());
}

void StopControl::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  // Outside the lock: requesting the stop runs the waits' callbacks on this thread.
  source_.request_stop();
  std::unique_lock lock(mutex_);
  released_.wait(lock, [this] { return holds_ == 0; });
}

std::shared_ptr<StopControl> current_stop_control() {
  if (this_thread_control) return this_thread_control;
  return std::make_shared<StopControl>();
}

std::stop_token current_stop_token() {
  return this_thread_control ? this_thread_control->token() : std::stop_token();
}

void bind_stop_control_to_this_thread(std::shared_ptr<StopControl> control) {
  this_thread_control = std::move(control);
}

}  // namespace dorvale::platform::runtime
