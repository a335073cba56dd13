#pragma once

#include <mutex>
#include <optional>
#include <utility>

#include "platform/runtime/oneshot.hpp"

namespace dorvale::platform::runtime {

/// One optional pending one-shot sender behind a lock. The lock is held only inside the
/// three operations, never across a wait, an evaluation or a send; a sender that leaves the
/// slot by replacement or clearing is dropped after the lock is released, which closes its
/// channel and wakes its waiter.
template <class T>
class PendingSlot {
 public:
  /// Stores the sender; a sender already there is dropped (its waiter ends as "closed").
  void set_pending(OneShotSender<T> sender) {
    std::optional<OneShotSender<T>> displaced;
    {
      std::lock_guard lock(mutex_);
      displaced = std::exchange(slot_, std::move(sender));
    }
  }

  /// Removes and returns the sender; none when the slot was empty.
  std::optional<OneShotSender<T>> take_pending() {
    std::lock_guard lock(mutex_);
    return std::exchange(slot_, std::nullopt);
  }

  /// Drops whatever sender the slot holds, whoever stored it.
  void clear_pending() {
    std::optional<OneShotSender<T>> dropped;
    {
      std::lock_guard lock(mutex_);
      dropped = std::exchange(slot_, std::nullopt);
    }
  }

  bool is_pending() const {
    std::lock_guard lock(mutex_);
    return slot_.has_value();
  }

 private:
  mutable std::mutex mutex_;
  std::optional<OneShotSender<T>> slot_;
};

}  // namespace dorvale::platform::runtime
