#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dorvale::platform::webkit {

/// The most pop-ups open at once, over all windows: room for a sign-in provider's window or
/// two, and no more for a page that opens windows in a loop.
inline constexpr std::size_t kMaxOpenPopups = 4;

/// The pop-ups that are open, each with the window it belongs to: the window whose page opened
/// it, or whose pop-up's page did. At most `kMaxOpenPopups` at once. Main thread only.
template <class Popup>
class PopupRoster {
 public:
  /// Whether one more pop-up may open.
  bool has_room() const { return entries_.size() < kMaxOpenPopups; }
  std::size_t size() const { return entries_.size(); }

  /// Keeps `popup` as one of `owner`'s. Without room it is refused: false, and `popup` goes.
  bool add(std::unique_ptr<Popup> popup, std::string owner) {
    if (!has_room()) return false;
    entries_.push_back(Entry{std::move(popup), std::move(owner)});
    return true;
  }

  /// The window that the first pop-up for which `matches` holds belongs to; null when none does.
  template <class Match>
  const std::string* owner_where(Match matches) const {
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [&](const Entry& entry) { return matches(*entry.popup); });
    return found != entries_.end() ? &found->owner : nullptr;
  }

  /// Lets `popup` go: answers it, or null when it is not kept here.
  std::unique_ptr<Popup> take(const Popup& popup) {
    const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) {
      return entry.popup.get() == &popup;
    });
    if (found == entries_.end()) return nullptr;
    auto taken = std::move(found->popup);
    entries_.erase(found);
    return taken;
  }

  /// Lets every pop-up of `owner` go.
  std::vector<std::unique_ptr<Popup>> take_owned_by(std::string_view owner) {
    return take_where([&](const Entry& entry) { return entry.owner == owner; });
  }

  /// Lets every pop-up go.
  std::vector<std::unique_ptr<Popup>> take_all() {
    return take_where([](const Entry&) { return true; });
  }

 private:
  struct Entry {
    std::unique_ptr<Popup> popup;
    std::string owner;
  };

  template <class Match>
  std::vector<std::unique_ptr<Popup>> take_where(Match matches) {
    std::vector<std::unique_ptr<Popup>> taken;
    const auto kept = std::stable_partition(entries_.begin(), entries_.end(),
                                            [&](const Entry& entry) { return !matches(entry); });
    std::transform(std::make_move_iterator(kept), std::make_move_iterator(entries_.end()),
                   std::back_inserter(taken), [](Entry&& entry) { return std::move(entry.popup); });
    entries_.erase(kept, entries_.end());
    return taken;
  }

  std::vector<Entry> entries_;
};

}  // namespace dorvale::platform::webkit
