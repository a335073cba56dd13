#pragma once

#include <cstddef>
#include <memory>

#include "platform/runtime/stop_control.hpp"
#include "platform/runtime/unique_function.hpp"

namespace dorvale::platform::runtime {

/// Runs tasks on worker threads. Tasks may block (waits with deadlines), so the pool grows
/// when no worker is idle, up to `max_threads`; beyond that tasks queue.
///
/// The pool ends without waiting for its tasks: stopping (or destroying it) drops the tasks that
/// have not started, requests the workers' stop token, so that their waits end and their
/// transfers abort, and waits only for the holds on the stop (see `StopControl`). A task that
/// still runs then keeps its thread, and what the thread needs of the pool, until it returns;
/// tasks must own what they use (shared pointers), never borrow from the pool's owner.
class WorkerPool {
 public:
  explicit WorkerPool(std::size_t max_threads = 64);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  /// Queues the task; once the pool has stopped, the task is dropped unrun.
  void spawn(UniqueFunction task);

  /// Ends the pool as described above. Calling it again does nothing more.
  void stop();

  /// What the pool's tasks see of its end.
  StopControl& stop_control() const;

 private:
  struct Shared;
  static void work(const std::shared_ptr<Shared>& shared);

  std::shared_ptr<Shared> shared_;
};

}  // namespace dorvale::platform::runtime
