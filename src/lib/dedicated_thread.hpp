#pragma once

#include <cstddef>

#include "platform/result.hpp"
#include "platform/runtime/unique_function.hpp"

namespace dorvale {

/// Runs `job` on a new thread with a stack of `stack_size` bytes, named `name` (at most 15
/// characters), and waits for it to end. Fails, without running `job`, with the system's error
/// text when the thread cannot be started.
platform::Result<void> run_on_dedicated_thread(const char* name, std::size_t stack_size,
                                               platform::runtime::UniqueFunction job);

}  // namespace dorvale
