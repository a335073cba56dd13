#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/result.hpp"
#include "platform/runtime/oneshot.hpp"
#include "platform/runtime/pending_slot.hpp"
#include "platform/window.hpp"

namespace dorvale {

/// The failure texts of one kind of page handshake.
struct HandshakeTexts {
  std::string_view channel_closed;
  std::string_view timed_out;
};

/// How often a handshake that watches its page asks whether the page failed to load.
inline constexpr std::chrono::milliseconds PAGE_FAILURE_CHECK_INTERVAL{200};

/// Why the page can give no answer at all (it failed to load), or nothing while it may.
using PageFailureCheck = std::function<std::optional<platform::Error>()>;

/// Asks the service page for one answer: parks a sender in the slot, evaluates the script (whose
/// page calls an answer command that takes the sender) and waits for the answer until
/// `timeout` after the evaluation was accepted.
///
/// A refused evaluation or a passed deadline empties the slot, whatever sender it holds by
/// then. A sender displaced or dropped by another request ends the wait at once with the
/// "channel closed" text, leaving the slot as it is.
///
/// With `page_failed`, a page that cannot answer is not waited for: when it has failed before
/// the script goes out, the handshake ends at once with its error and leaves the slot as it is;
/// when it fails while the answer is awaited (checked every PAGE_FAILURE_CHECK_INTERVAL), the
/// slot is emptied as after a passed deadline and the handshake ends with that error.
template <class T>
platform::Result<T> run_page_handshake(platform::Window& window,
                                       platform::runtime::PendingSlot<T>& slot,
                                       const std::string& script, std::chrono::milliseconds timeout,
                                       const HandshakeTexts& texts,
                                       const PageFailureCheck& page_failed = {}) {
  using platform::runtime::RecvStatus;
  if (page_failed) {
    if (auto failure = page_failed()) return std::move(*failure);
  }
  auto [sender, receiver] = platform::runtime::make_oneshot<T>();
  slot.set_pending(std::move(sender));
  if (auto evaluated = window.eval(script); !evaluated) {
    slot.clear_pending();
    return evaluated.error();
  }
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    const auto until =
        page_failed
            ? std::min(deadline, std::chrono::steady_clock::now() + PAGE_FAILURE_CHECK_INTERVAL)
            : deadline;
    auto received = receiver.wait_until(until);
    switch (received.status) {
      case RecvStatus::Value:
        return std::move(*received.value);
      case RecvStatus::Closed:
        return platform::Error{std::string(texts.channel_closed)};
      case RecvStatus::TimedOut:
        break;
    }
    if (until >= deadline) break;
    if (auto failure = page_failed()) {
      slot.clear_pending();
      return std::move(*failure);
    }
  }
  slot.clear_pending();
  return platform::Error{std::string(texts.timed_out)};
}

}  // namespace dorvale
