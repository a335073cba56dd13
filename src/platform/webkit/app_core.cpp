/*
 * Implements the application handle that any thread uses to reach windows, events, tasks and exit.
 * Work that touches the backend runs through main_->call on the main thread, where backend_ is
 * read; an empty call result or a null backend_ answers that the application has ended. Windows,
 * the worker pool and the exit state each sit under their own mutex. run_loop and request_exit
 * share phase_, exit_code_ and loop_: an exit requested before the run makes run_loop return at
 * once, one during the run is delivered through the loop, and one after it ends the process
 * directly.
 */
#include "platform/webkit/app_core.hpp"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/webkit/backend.hpp"

namespace dorvale::platform::webkit {
namespace {

Error app_ended() { return Error{"the application has ended"}; }

struct LoopUnref {
  void operator()(GMainLoop* loop) const { g_main_loop_unref(loop); }
};
using LoopPtr = std::unique_ptr<GMainLoop, LoopUnref>;

// Returning G_SOURCE_REMOVE makes the idle source fire only once.
int quit_loop(gpointer loop) {
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
  return G_SOURCE_REMOVE;
}

// Destroy notify for the source's loop reference taken in request_exit.
void unref_loop(gpointer loop) { g_main_loop_unref(static_cast<GMainLoop*>(loop)); }

}  // namespace

AppCore::AppCore(std::shared_ptr<MainThread> main, std::shared_ptr<StateRegistry> states,
                 AppConfig config)
    : main_(std::move(main)),
      states_(std::move(states)),
      config_(std::move(config)),
      workers_(std::make_unique<runtime::WorkerPool>()) {}

AppCore::~AppCore() = default;

WindowPtr AppCore::get_window(std::string_view label) {
  std::lock_guard lock(windows_mutex_);
  const auto found = windows_.find(label);
  return found == windows_.end() ? nullptr : found->second;
}

void AppCore::register_window(const std::string& label, std::shared_ptr<WindowHandle> handle) {
  std::lock_guard lock(windows_mutex_);
  windows_[label] = std::move(handle);
}

// removed is declared before the lock, so the handle is destroyed after the lock is released,
// outside windows_mutex_.
void AppCore::unregister_window(const std::string& label) {
  std::shared_ptr<WindowHandle> removed;
  std::lock_guard lock(windows_mutex_);
  if (const auto found = windows_.find(label); found != windows_.end()) {
    removed = std::move(found->second);
    windows_.erase(found);
  }
}

Result<WindowPtr> AppCore::create_window(WindowSpec spec) {
  auto created = main_->call([&]() -> Result<WindowPtr> {
    if (backend_ == nullptr) return app_ended();
    return backend_->create_window(std::move(spec));
  });
  if (!created) return app_ended();
  return std::move(*created);
}

Result<void> AppCore::emit(const std::string& event, const Json& payload) {
  auto emitted = main_->call([&]() -> Result<void> {
    if (backend_ == nullptr) return app_ended();
    backend_->emit(event, payload, std::nullopt);
    return success();
  });
  if (!emitted) return app_ended();
  return std::move(*emitted);
}

Result<void> AppCore::emit_to(std::string_view label, const std::string& event,
                              const Json& payload) {
  auto emitted = main_->call([&]() -> Result<void> {
    if (backend_ == nullptr) return app_ended();
    backend_->emit(event, payload, label);
    return success();
  });
  if (!emitted) return app_ended();
  return std::move(*emitted);
}

void AppCore::run_on_main_thread(std::function<void()> fn) { main_->post(std::move(fn)); }

void AppCore::spawn_task(runtime::UniqueFunction task) {
  std::unique_lock lock(workers_mutex_);
  if (workers_) {
    workers_->spawn(std::move(task));
    return;
  }
  lock.unlock();
  // The application has ended: the task is dropped here, outside the lock.
}

// Afterwards workers_ is null, so spawn_task drops every task; the caller owns the pool and stops
// it.
std::unique_ptr<runtime::WorkerPool> AppCore::take_workers() {
  std::lock_guard lock(workers_mutex_);
  return std::move(workers_);
}

void AppCore::request_exit(int code) {
  std::unique_lock lock(exit_mutex_);
  // While the application has not ended, only the first code is kept; later requests do not
  // replace it.
  switch (phase_) {
    case Phase::NotStarted:
      // run_loop finds this code and returns it without creating a loop.
      if (!exit_code_) exit_code_ = code;
      return;
    case Phase::Running: {
      if (!exit_code_) exit_code_ = code;
      // Quit from the loop itself, so a request from any thread takes effect in order.
      GSource* source = g_idle_source_new();
      // High priority lets the quit run ahead of default-priority sources already pending.
      g_source_set_priority(source, G_PRIORITY_HIGH);
      // The source holds its own loop reference, freed by unref_loop, so the loop stays valid even
      // if run_loop drops its own reference first.
      g_source_set_callback(source, &quit_loop, g_main_loop_ref(loop_), &unref_loop);
      g_source_attach(source, nullptr);
      // Attaching gave the default context its own reference, so dropping ours leaves the source
      // alive until it runs.
      g_source_unref(source);
      return;
    }
    case Phase::Ended:
      break;
  }
  lock.unlock();
  // The loop is gone: nothing is left to deliver the request to, so the process ends now.
  std::fflush(nullptr);
  std::_Exit(code);
}

int AppCore::run_loop() {
  LoopPtr loop;
  {
    std::lock_guard lock(exit_mutex_);
    // An exit was requested before the run: no loop is created.
    if (exit_code_) {
      phase_ = Phase::Ended;
      return *exit_code_;
    }
    loop.reset(g_main_loop_new(nullptr, FALSE));
    // loop_ is published under the lock so that request_exit in the Running phase always finds it
    // set.
    loop_ = loop.get();
    phase_ = Phase::Running;
  }
  // exit_mutex_ is not held during the run, so request_exit can take it from any thread, including
  // the loop's own.
  g_main_loop_run(loop.get());
  std::lock_guard lock(exit_mutex_);
  phase_ = Phase::Ended;
  loop_ = nullptr;
  // Without any stored code the answer is 0. LoopPtr then releases run_loop's loop reference on
  // return.
  return exit_code_.value_or(0);
}

}  // namespace dorvale::platform::webkit
