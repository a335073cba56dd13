/*
 * Tests three runtime pieces. The first is the one-shot channel from make_oneshot: its sender
 * sends a single value and answers false once the receiver is gone, and its receiver waits until a
 * deadline, answering Value, Closed if the sender was dropped without sending, or TimedOut. The
 * second is PendingSlot, which parks at most one sender. The third is WorkerPool, which must run
 * blocking tasks side by side. send is called on an rvalue, since it uses up the sender.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/runtime/oneshot.hpp"
#include "platform/runtime/pending_slot.hpp"
#include "platform/runtime/worker_pool.hpp"

using namespace std::chrono_literals;
using dorvale::platform::runtime::make_oneshot;
using dorvale::platform::runtime::PendingSlot;
using dorvale::platform::runtime::RecvStatus;
using dorvale::platform::runtime::WorkerPool;

namespace {

// Turns a relative wait into the steady_clock deadline that wait_until expects.
auto soon(std::chrono::milliseconds ms) { return std::chrono::steady_clock::now() + ms; }

TEST(OneShot, DeliversTheValueSentFromAnotherThread) {
  auto [sender, receiver] = make_oneshot<std::string>();
  // mutable because send uses up the captured sender.
  std::thread worker([s = std::move(sender)]() mutable { EXPECT_TRUE(std::move(s).send("page")); });
  const auto result = receiver.wait_until(soon(10s));
  worker.join();
  ASSERT_EQ(result.status, RecvStatus::Value);
  EXPECT_EQ(*result.value, "page");
}

TEST(OneShot, DroppedSenderWakesTheReceiverAtOnce) {
  auto [sender, receiver] = make_oneshot<int>();
  std::thread worker([s = std::move(sender)]() mutable {
    std::this_thread::sleep_for(10ms);
    // Moving the sender into a local that ends with the lambda destroys it without sending, which
    // closes the channel.
    auto dropped = std::move(s);
  });
  const auto started = std::chrono::steady_clock::now();
  const auto result = receiver.wait_until(soon(30s));
  worker.join();
  EXPECT_EQ(result.status, RecvStatus::Closed);
  // Far under the 30-second deadline, so the wake came from the drop and not from the deadline.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
}

TEST(OneShot, DeadlineWithoutAnswerTimesOut) {
  auto [sender, receiver] = make_oneshot<int>();
  // The sender is still alive, so the wait ends by timeout, not as Closed.
  EXPECT_EQ(receiver.wait_until(soon(20ms)).status, RecvStatus::TimedOut);
}

TEST(OneShot, SendAfterTheReceiverIsGoneFails) {
  auto [sender, receiver] = make_oneshot<int>();
  { auto gone = std::move(receiver); }
  EXPECT_FALSE(std::move(sender).send(1));
}

TEST(PendingSlot, NewerSenderDisplacesTheOlderOne) {
  PendingSlot<int> slot;
  auto [first_sender, first_receiver] = make_oneshot<int>();
  auto [second_sender, second_receiver] = make_oneshot<int>();
  slot.set_pending(std::move(first_sender));
  slot.set_pending(std::move(second_sender));
  // The displaced sender was dropped, so its receiver closes.
  EXPECT_EQ(first_receiver.wait_until(soon(10s)).status, RecvStatus::Closed);
  auto taken = slot.take_pending();
  ASSERT_TRUE(taken.has_value());
  EXPECT_TRUE(std::move(*taken).send(7));
  EXPECT_EQ(*second_receiver.wait_until(soon(10s)).value, 7);
  // take_pending leaves the slot empty.
  EXPECT_FALSE(slot.take_pending().has_value());
}

TEST(PendingSlot, ClearDropsWhateverIsHeld) {
  PendingSlot<int> slot;
  auto [sender, receiver] = make_oneshot<int>();
  slot.set_pending(std::move(sender));
  slot.clear_pending();
  EXPECT_FALSE(slot.is_pending());
  EXPECT_EQ(receiver.wait_until(soon(10s)).status, RecvStatus::Closed);
}

TEST(WorkerPool, BlockingTasksRunAtTheSameTime) {
  // Two tasks that each wait for the other can only finish when they run side by side.
  auto [a_sender, a_receiver] = make_oneshot<int>();
  auto [b_sender, b_receiver] = make_oneshot<int>();
  auto [done_sender, done_receiver] = make_oneshot<int>();
  // Each task sends first and then waits for the other's value. Run one after the other, the first
  // task would sit out its full 10-second wait, so done could not arrive within the test's own 10
  // seconds.
  WorkerPool pool(4);
  pool.spawn([s = std::move(a_sender), r = std::move(b_receiver)]() mutable {
    std::move(s).send(1);
    r.wait_until(soon(10s));
  });
  pool.spawn(
      [s = std::move(b_sender), r = std::move(a_receiver), d = std::move(done_sender)]() mutable {
        std::move(s).send(2);
        if (r.wait_until(soon(10s)).status == RecvStatus::Value) std::move(d).send(1);
      });
  EXPECT_EQ(done_receiver.wait_until(soon(10s)).status, RecvStatus::Value);
}

}  // namespace
