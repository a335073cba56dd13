#include "platform/runtime/worker_pool.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace dorvale::platform::runtime {

/// What the workers share with the pool; each worker keeps it alive until it ends.
struct WorkerPool::Shared {
  explicit Shared(std::size_t max, std::shared_ptr<StopControl> control)
      : max_threads(max == 0 ? 1 : max), stop_control(std::move(control)) {}

  std::mutex mutex;
  std::condition_variable wake;
  std::deque<UniqueFunction> queue;
  std::size_t threads = 0;
  std::size_t idle = 0;
  const std::size_t max_threads;
  bool stopping = false;
  const std::shared_ptr<StopControl> stop_control;
};

WorkerPool::WorkerPool(std::size_t max_threads)
    : shared_(std::make_shared<Shared>(max_threads, std::make_shared<StopControl>())) {}

WorkerPool::~WorkerPool() { stop(); }

void WorkerPool::spawn(UniqueFunction task) {
  std::unique_lock lock(shared_->mutex);
  if (shared_->stopping) {
    lock.unlock();
    return;  // the task is dropped here, outside the lock
  }
  shared_->queue.push_back(std::move(task));
  if (shared_->idle < shared_->queue.size() && shared_->threads < shared_->max_threads) {
    ++shared_->threads;
    // Detached: a worker ends by itself once its task has returned and the pool is stopping.
    std::thread([shared = shared_] { work(shared); }).detach();
  } else {
    shared_->wake.notify_one();
  }
}

void WorkerPool::stop() {
  std::deque<UniqueFunction> dropped;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stopping = true;
    dropped.swap(shared_->queue);
  }
  shared_->wake.notify_all();
  // Tasks that never started go here, outside the lock (their replies and senders with them).
  dropped.clear();
  shared_->stop_control->stop();
}

StopControl& WorkerPool::stop_control() const { return *shared_->stop_control; }

void WorkerPool::work(const std::shared_ptr<Shared>& shared) {
  bind_stop_control_to_this_thread(shared->stop_control);
  std::unique_lock lock(shared->mutex);
  for (;;) {
    ++shared->idle;
    shared->wake.wait(lock, [&shared] { return shared->stopping || !shared->queue.empty(); });
    --shared->idle;
    if (shared->stopping) break;
    auto task = std::move(shared->queue.front());
    shared->queue.pop_front();
    lock.unlock();
    task();
    // The task and what it owns go on this thread, before the lock is taken again.
    task = UniqueFunction();
    lock.lock();
  }
  --shared->threads;
}

}  // namespace dorvale::platform::runtime
