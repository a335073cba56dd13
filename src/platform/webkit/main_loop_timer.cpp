#include "platform/webkit/main_loop_timer.hpp"

#include <utility>

namespace dorvale::platform::webkit {

MainLoopTimer::~MainLoopTimer() { stop(); }

void MainLoopTimer::start(std::chrono::milliseconds delay, std::function<void()> fn) {
  stop();
  fn_ = std::move(fn);
  source_id_ = g_timeout_add(static_cast<guint>(delay.count()), &MainLoopTimer::fire, this);
}

void MainLoopTimer::stop() {
  if (source_id_ != 0) g_source_remove(std::exchange(source_id_, 0));
}

gboolean MainLoopTimer::fire(gpointer self) {
  auto& timer = *static_cast<MainLoopTimer*>(self);
  // The source ends with this call; the function may start the timer anew, or end its owner's
  // interest in it, so it runs from a copy of its own.
  timer.source_id_ = 0;
  const auto fn = std::exchange(timer.fn_, nullptr);
  fn();
  return G_SOURCE_REMOVE;
}

}  // namespace dorvale::platform::webkit
