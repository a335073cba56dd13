#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>

namespace dorvale::platform::runtime {

/// The end of a run time, as its tasks see it. Stopping requests the stop token, which ends the
/// tasks' waits and aborts their transfers, and then waits for the holds: a hold keeps the stop
/// from completing while a short step that must not be cut off halfway runs (an executable being
/// put in place). Once the stop is requested no new hold is given, so such a step never starts
/// after the end.
class StopControl : public std::enable_shared_from_this<StopControl> {
 public:
  /// Keeps the stop waiting while it lives. Move-only.
  class Hold {
   public:
    Hold(Hold&&) noexcept = default;
    Hold& operator=(Hold&& other) noexcept;
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    ~Hold() { release(); }

   private:
    friend class StopControl;
    explicit Hold(std::shared_ptr<StopControl> control) : control_(std::move(control)) {}
    void release();
    std::shared_ptr<StopControl> control_;
  };

  std::stop_token token() const noexcept { return source_.get_token(); }
  bool stop_requested() const noexcept { return source_.stop_requested(); }

  /// A hold on the stop; none once the stop has been requested.
  std::optional<Hold> hold();

  /// Requests the stop, then waits until every hold is released. Must not be called by a thread
  /// that keeps a hold itself.
  void stop();

 private:
  std::stop_source source_;
  std::mutex mutex_;
  std::condition_variable released_;
  std::size_t holds_ = 0;
  bool stopping_ = false;
};

/// The stop control of the run time whose worker the calling thread is. On any other thread a
/// new control of its own, which nothing stops.
std::shared_ptr<StopControl> current_stop_control();

/// The calling worker's stop token; on any other thread a token that is never stopped.
std::stop_token current_stop_token();

/// Makes `control` the calling thread's stop control; a run time's workers call it once, when
/// they start.
void bind_stop_control_to_this_thread(std::shared_ptr<StopControl> control);

}  // namespace dorvale::platform::runtime
