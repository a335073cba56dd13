#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/result.hpp"

namespace dorvale::test_support {

/// A top-level window on the test's X display, whichever process owns it.
struct TopLevelWindow {
  std::optional<pid_t> pid;    // _NET_WM_PID, when the owner sets it
  std::string title;           // _NET_WM_NAME, else WM_NAME
  bool viewable = false;       // mapped, and so are its ancestors
  unsigned long x_window = 0;  // the X window's id
};

/// The top-level windows of the display that GDK opened in this process.
platform::Result<std::vector<TopLevelWindow>> top_level_windows();

/// Asks `window` to close the way a window manager's close button does: the X client message
/// WM_DELETE_WINDOW, which its toolkit turns into a delete event.
platform::Result<void> request_close(const TopLevelWindow& window);

/// Presses and releases the Shift key in `window` (a key that types nothing): key events sent
/// to the client that created the window, which its toolkit hands to the focused widget.
platform::Result<void> press_shift_key(const TopLevelWindow& window);

}  // namespace dorvale::test_support
