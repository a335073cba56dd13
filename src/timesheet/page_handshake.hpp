#pragma once

#include <chrono>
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

/// Asks the service page for one answer: parks a sender in the slot, evaluates the script (whose
/// page calls an answer command that takes the sender) and waits for the answer until
/// `timeout` after the evaluation was accepted.
///
/// A refused evaluation or a passed deadline empties the slot, whatever sender it holds by
/// then. A sender displaced or dropped by another request ends the wait at once with the
/// "channel closed" text, leaving the slot as it is.
template <class T>
platform::Result<T> run_page_handshake(platform::Window& window,
                                       platform::runtime::PendingSlot<T>& slot,
                                       const std::string& script, std::chrono::milliseconds timeout,
                                       const HandshakeTexts& texts) {
  using platform::runtime::RecvStatus;
  auto [sender, receiver] = platform::runtime::make_oneshot<T>();
  slot.set_pending(std::move(sender));
  if (auto evaluated = window.eval(script); !evaluated) {
    slot.clear_pending();
    return evaluated.error();
  }
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  auto received = receiver.wait_until(deadline);
  switch (received.status) {
    case RecvStatus::Value:
      return std::move(*received.value);
    case RecvStatus::Closed:
      return platform::Error{std::string(texts.channel_closed)};
    case RecvStatus::TimedOut:
      break;
  }
  slot.clear_pending();
  return platform::Error{std::string(texts.timed_out)};
}

}  // namespace dorvale
