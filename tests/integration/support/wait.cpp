/*
 * Polls for test conditions. wait_until re-checks a predicate; eval_until re-runs a script through
 * the ControlClient until accept takes its value. Each pauses POLL_INTERVAL between tries and
 * stops at a steady-clock deadline. eval_until_equals is eval_until with an equality test.
 * eval_until also stops at once when an error's text starts with CONTROL_CHANNEL_FAILURE.
 */
#include "integration/support/wait.hpp"

#include <algorithm>
#include <string>
#include <thread>

namespace dorvale::test_support {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto POLL_INTERVAL = std::chrono::milliseconds(50);

}  // namespace

bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  for (;;) {
    // The condition is checked before the clock, so even a zero deadline gets one check, and a
    // check that passes right at the deadline still counts as success.
    if (condition()) return true;
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(POLL_INTERVAL);
  }
}

platform::Result<ScriptValue> eval_until(ControlClient& client, std::string_view window,
                                         World world, std::string_view script,
                                         const std::function<bool(const ScriptValue&)>& accept,
                                         std::chrono::milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  std::string last = "nothing";
  for (;;) {
    // Each eval gets the time that is left, but never less than one second, so a late try still
    // has room to answer: with 300 ms left, the eval is given 1000 ms.
    const auto left =
        std::max(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()),
                 std::chrono::milliseconds(1000));
    auto value = client.eval(window, world, script, left);
    if (value && accept(value.value())) return value;
    // A broken channel does not heal: the host is gone.
    if (!value && value.error().text.starts_with(CONTROL_CHANNEL_FAILURE)) return value;
    // Kept so the timeout error can show what the last try saw, whether a value or an error.
    last = value ? "the value " + value.value().dump() : "the error " + value.error().text;
    if (Clock::now() >= end) {
      return platform::Error{"the condition did not come true in time; last seen: " + last};
    }
    std::this_thread::sleep_for(POLL_INTERVAL);
  }
}

platform::Result<ScriptValue> eval_until_equals(ControlClient& client, std::string_view window,
                                                World world, std::string_view script,
                                                const ScriptValue& expected,
                                                std::chrono::milliseconds deadline) {
  return eval_until(
      client, window, world, script,
      [&expected](const ScriptValue& value) { return value == expected; }, deadline);
}

}  // namespace dorvale::test_support
