/*
 * Runs one job on a fresh POSIX thread with a chosen stack size and name, and blocks the caller
 * until the job ends. The caller keeps the thread attributes and the ThreadStart record on its own
 * stack and joins before returning, so the record outlives the thread that reads it.
 */
#include "lib/dedicated_thread.hpp"

#include <pthread.h>

#include <cstring>
#include <string>
#include <utility>

namespace dorvale {
namespace {

struct ThreadStart {
  const char* name;
  platform::runtime::UniqueFunction job;
};

void* thread_main(void* data) {
  auto& start = *static_cast<ThreadStart*>(data);
  // The naming result is ignored, so the job runs even when the name is refused.
  pthread_setname_np(pthread_self(), start.name);
  start.job();
  return nullptr;
}

class ThreadAttributes {
 public:
  ThreadAttributes() : status_(pthread_attr_init(&attributes_)) {}
  ThreadAttributes(const ThreadAttributes&) = delete;
  ThreadAttributes& operator=(const ThreadAttributes&) = delete;
  ~ThreadAttributes() {
    // Destroy only attributes that init actually set up.
    if (status_ == 0) pthread_attr_destroy(&attributes_);
  }

  int status() const { return status_; }
  pthread_attr_t* get() { return &attributes_; }

 private:
  pthread_attr_t attributes_{};
  int status_;
};

platform::Error system_error(int code) {
  // Code N becomes strerror's text followed by " (os error N)".
  return {std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")"};
}

}  // namespace

platform::Result<void> run_on_dedicated_thread(const char* name, std::size_t stack_size,
                                               platform::runtime::UniqueFunction job) {
  ThreadAttributes attributes;
  if (attributes.status() != 0) return system_error(attributes.status());
  if (const int status = pthread_attr_setstacksize(attributes.get(), stack_size); status != 0) {
    return system_error(status);
  }
  // The job lives in this stack record; the join below keeps it alive while thread_main uses it.
  ThreadStart start{name, std::move(job)};
  pthread_t thread{};
  if (const int status = pthread_create(&thread, attributes.get(), thread_main, &start);
      status != 0) {
    return system_error(status);
  }
  pthread_join(thread, nullptr);
  return platform::success();
}

}  // namespace dorvale
