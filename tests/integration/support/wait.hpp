#pragma once

#include <chrono>
#include <functional>
#include <string_view>

#include "integration/support/control_client.hpp"
#include "platform/result.hpp"

namespace dorvale::test_support {

/// Checks `condition` again and again until it holds; false when `deadline` passes first.
bool wait_until(const std::function<bool()>& condition,
                std::chrono::milliseconds deadline = WINDOW_DEADLINE);

/// Evaluates `script` again and again until its value satisfies `accept`, and answers that
/// value. After `deadline` it fails with the last value or the last error seen, so a failing
/// test shows what the page looked like.
platform::Result<ScriptValue> eval_until(ControlClient& client, std::string_view window,
                                         World world, std::string_view script,
                                         const std::function<bool(const ScriptValue&)>& accept,
                                         std::chrono::milliseconds deadline = WINDOW_DEADLINE);

/// Evaluates `script` again and again until its value is `expected`.
platform::Result<ScriptValue> eval_until_equals(
    ControlClient& client, std::string_view window, World world, std::string_view script,
    const ScriptValue& expected, std::chrono::milliseconds deadline = WINDOW_DEADLINE);

}  // namespace dorvale::test_support
