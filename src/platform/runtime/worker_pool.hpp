#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include "platform/runtime/unique_function.hpp"
#include <mutex>
#include <thread>
#include <vector>

namespace dorvale::platform::runtime {

/// Runs tasks on worker threads. Tasks may block (waits with deadlines), so the pool grows
/// when no worker is idle, up to `max_threads`; beyond that tasks queue. The destructor lets
/// queued tasks finish and joins every worker.
class WorkerPool {
 public:
  explicit WorkerPool(std::size_t max_threads = 64);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void spawn(UniqueFunction task);

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<UniqueFunction> queue_;
  std::vector<std::thread> threads_;
  std::size_t idle_ = 0;
  std::size_t max_threads_;
  bool stopping_ = false;
};

}  // namespace dorvale::platform::runtime
