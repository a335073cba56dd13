#pragma once

#include <filesystem>
#include <optional>

namespace dorvale::test_support {

/// Gives the process a home of its own in the temporary folder (HOME and the XDG config, cache
/// and data folders point into it), so that what GTK and the web engine make in the user's
/// folders stays out of the real ones. A death test's child, which runs the test binary anew,
/// keeps to the home of the process that started it. Answers the home that this process made,
/// which it removes when its tests end, or nothing.
std::optional<std::filesystem::path> enter_test_process_home();

/// The running test process's home (its starter's in a death test's child); the temporary
/// folder when it has none.
std::filesystem::path test_process_home();

}  // namespace dorvale::test_support
