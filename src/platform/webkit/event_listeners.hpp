#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace dorvale::platform::webkit {

/// The event listeners one window's page has registered with the native side. The native side
/// needs them only to know whether the page waits for an event (its close request); a new
/// document starts with none.
class EventListeners {
 public:
  /// Registers a listener and answers its id; ids are never reused within a window.
  std::uint64_t add(std::string event);
  /// Removes the listener with this id when it listens to `event`; anything else is ignored.
  void remove(std::string_view event, std::uint64_t id);
  bool has(std::string_view event) const;
  void clear() { by_id_.clear(); }

 private:
  std::uint64_t next_id_ = 1;
  std::map<std::uint64_t, std::string> by_id_;
};

}  // namespace dorvale::platform::webkit
