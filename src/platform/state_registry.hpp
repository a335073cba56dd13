#pragma once

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <typeindex>

namespace dorvale::platform {

/// Shared states by type, registered once before the application is built and living as long
/// as the application. Registering a type twice, or asking for one never registered, is a
/// programming error that ends the process with exit code 101.
class StateRegistry {
 public:
  template <class T>
  void manage(std::shared_ptr<T> state) {
    std::lock_guard lock(mutex_);
    const auto [it, inserted] = states_.emplace(std::type_index(typeid(T)), std::move(state));
    (void)it;
    if (!inserted) fatal("state type registered twice");
  }

  template <class T>
  T& get() const {
    std::lock_guard lock(mutex_);
    const auto it = states_.find(std::type_index(typeid(T)));
    if (it == states_.end()) fatal("state type was never registered");
    return *static_cast<T*>(it->second.get());
  }

  template <class T>
  bool contains() const {
    std::lock_guard lock(mutex_);
    return states_.contains(std::type_index(typeid(T)));
  }

 private:
  [[noreturn]] static void fatal(const char* text) {
    std::fprintf(stderr, "fatal: %s\n", text);
    std::exit(101);
  }

  mutable std::mutex mutex_;
  std::map<std::type_index, std::shared_ptr<void>> states_;
};

}  // namespace dorvale::platform
