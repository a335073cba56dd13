#include "platform/webkit/main_thread.hpp"

#include <glib.h>

#include "platform/gobject_ptr.hpp"

namespace dorvale::platform::webkit {

std::shared_ptr<MainThread> MainThread::create() { return std::make_shared<MainThread>(Key{}); }

MainThread::MainThread(Key) : owner_(std::this_thread::get_id()) {}

bool MainThread::post(runtime::UniqueFunction work) {
  std::lock_guard lock(mutex_);
  if (closed_) return false;
  queue_.push_back(std::move(work));
  schedule_locked();
  return true;
}

bool MainThread::is_closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

void MainThread::close() {
  std::deque<runtime::UniqueFunction> dropped;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    dropped.swap(queue_);
  }
  // `dropped` goes here, outside the lock: waiters of the dropped work wake up.
}

void MainThread::schedule_locked() {
  if (scheduled_) return;
  scheduled_ = true;
  // The source holds only a weak reference: a queue that is gone by then runs nothing.
  auto self = std::make_unique<std::weak_ptr<MainThread>>(weak_from_this());
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, &MainThread::dispatch, to_user_data(std::move(self)),
                        &destroy_user_data<std::weak_ptr<MainThread>>);
  g_source_attach(source, nullptr);
  g_source_unref(source);
}

int MainThread::dispatch(void* data) {
  if (const auto self = static_cast<std::weak_ptr<MainThread>*>(data)->lock()) self->run_queued();
  return G_SOURCE_REMOVE;
}

void MainThread::run_queued() {
  std::deque<runtime::UniqueFunction> batch;
  {
    std::lock_guard lock(mutex_);
    scheduled_ = false;
    batch.swap(queue_);
  }
  // Work queued while this batch runs gets a new turn of the main loop.
  while (!batch.empty()) {
    auto work = std::move(batch.front());
    batch.pop_front();
    if (is_closed()) continue;
    work();
  }
}

}  // namespace dorvale::platform::webkit
