// How the run time ends: waits of running tasks are released, tasks that never started are
// dropped, tasks that still run are not waited for, and holds keep the end waiting.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/oneshot.hpp"
#include "platform/runtime/pending_slot.hpp"
#include "platform/runtime/stop_control.hpp"
#include "platform/runtime/worker_pool.hpp"

using namespace std::chrono_literals;
using dorvale::platform::runtime::current_stop_control;
using dorvale::platform::runtime::current_stop_token;
using dorvale::platform::runtime::make_oneshot;
using dorvale::platform::runtime::OneShotReceiver;
using dorvale::platform::runtime::OneShotSender;
using dorvale::platform::runtime::PendingSlot;
using dorvale::platform::runtime::RecvStatus;
using dorvale::platform::runtime::StopControl;
using dorvale::platform::runtime::WorkerPool;

namespace {

auto soon(std::chrono::milliseconds ms) { return std::chrono::steady_clock::now() + ms; }

/// Far beyond any test's life: a wait on it that ends was ended by something else.
constexpr auto FOREVER = std::chrono::hours(1);
/// How long a test waits for what should happen at once.
constexpr auto GENEROUS = 10s;

/// Tells the test thread (not a worker, so nothing stops its waits) that a point was reached.
class Signal {
 public:
  Signal() {
    auto [sender, receiver] = make_oneshot<int>();
    sender_.emplace(std::move(sender));
    receiver_.emplace(std::move(receiver));
  }
  void raise() {
    if (sender_) std::move(*sender_).send(1);
    sender_.reset();
  }
  bool raised_within(std::chrono::milliseconds deadline) {
    return receiver_->wait_until(soon(deadline)).status == RecvStatus::Value;
  }

 private:
  std::optional<OneShotSender<int>> sender_;
  std::optional<OneShotReceiver<int>> receiver_;
};

TEST(WorkerPoolStop, ReleasesTheWaitsOfRunningTasks) {
  // Each task waits, with a deadline far away, for an answer that nobody sends: the sender is
  // parked in a pending reply slot, or kept by the test.
  struct Case {
    std::string name;
    std::function<RecvStatus(OneShotReceiver<int>&)> wait;
  };
  const std::vector<Case> cases = {
      {"wait until a deadline", [](auto& r) { return r.wait_until(soon(FOREVER)).status; }},
      {"wait without a deadline", [](auto& r) { return r.wait().status; }},
  };
  std::vector<std::unique_ptr<PendingSlot<int>>> slots;
  std::vector<OneShotSender<int>> kept;
  std::vector<std::shared_ptr<Signal>> waiting;
  std::vector<OneShotReceiver<RecvStatus>> outcomes;
  WorkerPool pool(8);
  for (const auto& test_case : cases) {
    for (const bool in_slot : {true, false}) {
      auto [sender, receiver] = make_oneshot<int>();
      if (in_slot) {
        slots.push_back(std::make_unique<PendingSlot<int>>());
        slots.back()->set_pending(std::move(sender));
      } else {
        kept.push_back(std::move(sender));
      }
      auto [outcome_sender, outcome_receiver] = make_oneshot<RecvStatus>();
      outcomes.push_back(std::move(outcome_receiver));
      auto started = std::make_shared<Signal>();
      waiting.push_back(started);
      pool.spawn([wait = test_case.wait, r = std::move(receiver), started,
                  out = std::move(outcome_sender)]() mutable {
        started->raise();
        std::move(out).send(wait(r));
      });
    }
  }
  for (const auto& started : waiting) ASSERT_TRUE(started->raised_within(GENEROUS));

  pool.stop();

  for (auto& outcome : outcomes) {
    const auto answer = outcome.wait_until(soon(GENEROUS));
    ASSERT_EQ(answer.status, RecvStatus::Value) << "a task's wait was not released";
    EXPECT_EQ(*answer.value, RecvStatus::Closed);
  }
}

TEST(WorkerPoolStop, DestroyingThePoolStopsIt) {
  auto [sender, receiver] = make_oneshot<int>();
  auto [outcome_sender, outcome_receiver] = make_oneshot<RecvStatus>();
  auto started = std::make_shared<Signal>();
  {
    WorkerPool pool(1);
    pool.spawn([r = std::move(receiver), started, out = std::move(outcome_sender)]() mutable {
      started->raise();
      std::move(out).send(r.wait_until(soon(FOREVER)).status);
    });
    ASSERT_TRUE(started->raised_within(GENEROUS));
  }
  const auto answer = outcome_receiver.wait_until(soon(GENEROUS));
  ASSERT_EQ(answer.status, RecvStatus::Value);
  EXPECT_EQ(*answer.value, RecvStatus::Closed);
}

TEST(WorkerPoolStop, DropsTasksThatHaveNotStartedAndRefusesNewOnes) {
  WorkerPool pool(1);
  auto [blocker_sender, blocker_receiver] = make_oneshot<int>();
  auto started = std::make_shared<Signal>();
  pool.spawn([r = std::move(blocker_receiver), started]() mutable {
    started->raise();
    r.wait();
  });
  ASSERT_TRUE(started->raised_within(GENEROUS));
  // The only worker is busy: this one queues.
  std::atomic<int> ran{0};
  auto [queued_sender, queued_receiver] = make_oneshot<int>();
  pool.spawn([&ran, s = std::move(queued_sender)]() mutable {
    ++ran;
    std::move(s).send(1);
  });

  pool.stop();
  auto [late_sender, late_receiver] = make_oneshot<int>();
  pool.spawn([&ran, s = std::move(late_sender)]() mutable {
    ++ran;
    std::move(s).send(1);
  });

  // Dropped unrun: their senders went with them.
  EXPECT_EQ(queued_receiver.wait_until(soon(GENEROUS)).status, RecvStatus::Closed);
  EXPECT_EQ(late_receiver.wait_until(soon(GENEROUS)).status, RecvStatus::Closed);
  EXPECT_EQ(ran, 0);
}

TEST(WorkerPoolStop, DoesNotWaitForATaskThatStillRuns) {
  // The task blocks on something the run time knows nothing of; stopping returns all the same,
  // and the task later ends on its own thread.
  std::promise<void> release;
  auto released = release.get_future().share();
  auto [done_sender, done_receiver] = make_oneshot<bool>();
  auto started = std::make_shared<Signal>();
  {
    WorkerPool pool(1);
    pool.spawn([released, started, done = std::move(done_sender)]() mutable {
      started->raise();
      released.wait();
      std::move(done).send(current_stop_token().stop_requested());
    });
    ASSERT_TRUE(started->raised_within(GENEROUS));
    pool.stop();
  }
  release.set_value();
  const auto done = done_receiver.wait_until(soon(GENEROUS));
  ASSERT_EQ(done.status, RecvStatus::Value);
  EXPECT_TRUE(*done.value) << "the task saw its run time's stop";
}

TEST(WorkerPoolStop, WaitsForHoldsAndGivesNoneAfterwards) {
  WorkerPool pool(2);
  std::promise<void> release;
  auto released = release.get_future().share();
  std::atomic<bool> stop_returned{false};
  auto [seen_sender, seen_receiver] = make_oneshot<bool>();
  auto holding = std::make_shared<Signal>();
  pool.spawn([released, holding, &stop_returned, seen = std::move(seen_sender)]() mutable {
    const auto control = current_stop_control();
    auto hold = control->hold();
    holding->raise();
    if (!hold) return;
    // Wait for the stop to be requested, then look whether it has already returned.
    while (!control->stop_requested()) std::this_thread::yield();
    released.wait();
    std::move(seen).send(stop_returned.load());
  });
  ASSERT_TRUE(holding->raised_within(GENEROUS));

  std::thread stopping([&] {
    pool.stop();
    stop_returned = true;
  });
  release.set_value();
  const auto seen = seen_receiver.wait_until(soon(GENEROUS));
  stopping.join();
  ASSERT_EQ(seen.status, RecvStatus::Value) << "the task got no hold";
  EXPECT_FALSE(*seen.value) << "the stop returned while a hold was kept";
  EXPECT_TRUE(stop_returned);
  EXPECT_FALSE(pool.stop_control().hold().has_value());
}

TEST(WorkerPoolStop, ThreadsOutsideARunTimeAreNeverStopped) {
  WorkerPool pool(1);
  pool.stop();
  EXPECT_FALSE(current_stop_token().stop_possible());
  EXPECT_TRUE(current_stop_control()->hold().has_value());
  auto [sender, receiver] = make_oneshot<int>();
  EXPECT_EQ(receiver.wait_until(soon(20ms)).status, RecvStatus::TimedOut);
}

}  // namespace
