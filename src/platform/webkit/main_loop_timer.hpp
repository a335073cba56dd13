#pragma once

#include <glib.h>

#include <chrono>
#include <functional>

namespace dorvale::platform::webkit {

/// One pending call on the default main context after a delay. Starting it again replaces the
/// pending call; stopping it, or letting the timer go, cancels it. Main thread only.
class MainLoopTimer {
 public:
  MainLoopTimer() = default;
  ~MainLoopTimer();
  MainLoopTimer(const MainLoopTimer&) = delete;
  MainLoopTimer& operator=(const MainLoopTimer&) = delete;

  /// Runs `fn` once, `delay` from now. `fn` may start or stop this timer again.
  void start(std::chrono::milliseconds delay, std::function<void()> fn);
  void stop();
  bool pending() const { return source_id_ != 0; }

 private:
  static gboolean fire(gpointer self);

  guint source_id_ = 0;
  std::function<void()> fn_;
};

}  // namespace dorvale::platform::webkit
