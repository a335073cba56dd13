/*
 * Tests PopupRoster, which owns open pop-ups through unique_ptr, records an owner name for each,
 * and caps them at kMaxOpenPopups. Callers check has_room before add, and add itself refuses a
 * pop-up when the roster is full. take hands back one pop-up found by reference. take_owned_by
 * removes all of one owner's pop-ups in the order they were added, and take_all empties the
 * roster.
 */
#include "platform/webkit/popup_roster.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace dorvale::platform::webkit {
namespace {

// A minimal element with only an id, enough for the roster template to hold and for the tests to
// tell items apart.
struct FakePopup {
  int id = 0;
};

/// The ids of `popups`, in order.
std::vector<int> ids_of(const std::vector<std::unique_ptr<FakePopup>>& popups) {
  std::vector<int> ids;
  for (const auto& popup : popups) ids.push_back(popup->id);
  return ids;
}

TEST(PopupRosterTest, KeepsAtMostTheLimitOpenAtOnce) {
  ASSERT_EQ(kMaxOpenPopups, 4u);
  struct Case {
    int requested;  // pop-ups a page asks for, one after the other
    int closed;     // then closed by their pages, the first ones first
    int requested_after;
    std::size_t open;  // open at the end
    int refused;       // requests refused, over both rounds
  };
  // Fields are requested, closed, requested_after, open and refused. In the last case, 10 requests
  // open 4 and refuse 6, then 4 close, then 10 more open 4 and refuse 6, twelve refused in all.
  const Case cases[] = {
      {1, 0, 0, 1, 0},       {4, 0, 0, 4, 0}, {5, 0, 0, 4, 1}, {10, 0, 0, 4, 6},
      {2000, 0, 0, 4, 1996}, {4, 1, 1, 4, 0}, {4, 1, 3, 4, 2}, {10, 4, 10, 4, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.requested << " requested, " << c.closed << " closed, "
                                      << c.requested_after << " requested after");
    PopupRoster<FakePopup> roster;
    std::vector<FakePopup*> kept;
    int refused = 0;
    const auto request = [&](int id) {
      auto popup = std::make_unique<FakePopup>(FakePopup{id});
      FakePopup* raw = popup.get();
      // raw keeps the pop-up's address after the unique_ptr moves into the roster, so the test can
      // later hand it to take.
      if (roster.has_room() && roster.add(std::move(popup), "crowdworks-browser")) {
        kept.push_back(raw);
      } else {
        ++refused;
      }
    };
    for (int id = 0; id < c.requested; ++id) request(id);
    for (int i = 0; i < c.closed; ++i) {
      // take finds the pop-up by reference, and closing the earliest first keeps kept in step with
      // the roster's contents.
      ASSERT_NE(roster.take(*kept.front()), nullptr);
      kept.erase(kept.begin());
    }
    for (int id = 0; id < c.requested_after; ++id) request(c.requested + id);
    EXPECT_EQ(roster.size(), c.open);
    EXPECT_EQ(refused, c.refused);
    // has_room holds exactly when fewer than the limit are open.
    EXPECT_EQ(roster.has_room(), c.open < kMaxOpenPopups);
  }
}

TEST(PopupRosterTest, AFullRosterRefusesWhatItIsHanded) {
  PopupRoster<FakePopup> roster;
  for (int id = 0; id < 4; ++id) ASSERT_TRUE(roster.add(std::make_unique<FakePopup>(), "a"));
  // Handed a pop-up while full, add returns false and keeps none of it, so no owner can be found
  // for id 99 afterwards.
  EXPECT_FALSE(roster.add(std::make_unique<FakePopup>(FakePopup{99}), "a"));
  EXPECT_EQ(roster.size(), 4u);
  EXPECT_EQ(roster.owner_where([](const FakePopup& popup) { return popup.id == 99; }), nullptr);
}

TEST(PopupRosterTest, ThePopupsOfAWindowGoWithItAndNoOthers) {
  PopupRoster<FakePopup> roster;
  ASSERT_TRUE(roster.add(std::make_unique<FakePopup>(FakePopup{1}), "crowdworks-browser"));
  ASSERT_TRUE(roster.add(std::make_unique<FakePopup>(FakePopup{2}), "other"));
  // A pop-up that a pop-up's page opens belongs where its opener does.
  const std::string* owner =
      roster.owner_where([](const FakePopup& popup) { return popup.id == 1; });
  ASSERT_NE(owner, nullptr);
  // owner_where gives the owner name of a pop-up matching the predicate, or null when none
  // matches, and the third pop-up is filed under that same name.
  ASSERT_TRUE(roster.add(std::make_unique<FakePopup>(FakePopup{3}), *owner));
  EXPECT_EQ(roster.owner_where([](const FakePopup&) { return false; }), nullptr);

  // take_owned_by returns the owner's pop-ups in the order they were added and leaves the others,
  // so a second call finds nothing.
  EXPECT_EQ(ids_of(roster.take_owned_by("crowdworks-browser")), (std::vector<int>{1, 3}));
  EXPECT_EQ(roster.size(), 1u);
  EXPECT_TRUE(roster.take_owned_by("crowdworks-browser").empty());
  EXPECT_EQ(ids_of(roster.take_all()), (std::vector<int>{2}));
  EXPECT_EQ(roster.size(), 0u);

  // A pop-up that is not kept cannot be taken.
  const FakePopup stranger{7};
  // An object never added to the roster yields null from take.
  EXPECT_EQ(roster.take(stranger), nullptr);
}

}  // namespace
}  // namespace dorvale::platform::webkit
