/*
 * Keeps listeners in a map keyed by ids that only grow; removal needs both the id and the event
 * name to match, and has() scans every entry.
 */
#include "platform/webkit/event_listeners.hpp"

#include <algorithm>
#include <utility>

namespace dorvale::platform::webkit {

std::uint64_t EventListeners::add(std::string event) {
  const auto id = next_id_++;
  by_id_.emplace(id, std::move(event));
  return id;
}

void EventListeners::remove(std::string_view event, std::uint64_t id) {
  const auto found = by_id_.find(id);
  if (found != by_id_.end() && found->second == event) by_id_.erase(found);
}

bool EventListeners::has(std::string_view event) const {
  return std::any_of(by_id_.begin(), by_id_.end(),
                     [&](const auto& entry) { return entry.second == event; });
}

}  // namespace dorvale::platform::webkit
