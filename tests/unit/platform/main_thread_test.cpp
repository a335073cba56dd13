#include "platform/webkit/main_thread.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace dorvale::platform::webkit {
namespace {

/// Runs the default main context until `done` holds (a generous deadline guards the test).
template <class F>
bool iterate_until(F done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    g_main_context_iteration(nullptr, FALSE);
    std::this_thread::yield();
  }
  return true;
}

TEST(MainThreadTest, PostedWorkRunsInOrderOnALaterTurn) {
  const auto main = MainThread::create();
  std::vector<std::string> order;
  ASSERT_TRUE(main->post([&] {
    order.push_back("first");
    main->post([&] { order.push_back("queued by first"); });
  }));
  ASSERT_TRUE(main->post([&] { order.push_back("second"); }));
  EXPECT_TRUE(order.empty());  // never inside post, not even on the main thread
  ASSERT_TRUE(iterate_until([&] { return order.size() == 3; }));
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "queued by first"}));
}

TEST(MainThreadTest, CallRunsOnTheMainThreadAndAnswers) {
  const auto main = MainThread::create();
  EXPECT_EQ(main->call([] { return 5; }), 5);  // on the main thread: at once

  const auto main_id = std::this_thread::get_id();
  std::atomic<bool> done = false;
  std::optional<bool> ran_on_main;
  std::thread worker([&] {
    ran_on_main = main->call([&] { return std::this_thread::get_id() == main_id; });
    done = true;
  });
  EXPECT_TRUE(iterate_until([&] { return done.load(); }));
  worker.join();
  EXPECT_EQ(ran_on_main, true);
}

TEST(MainThreadTest, ClosingWakesWaitersAndRefusesWork) {
  const auto main = MainThread::create();
  std::optional<int> answer = 1;
  bool ran = false;
  std::thread worker([&] {
    answer = main->call([&] {
      ran = true;
      return 2;
    });
  });
  // Nothing runs the main context here: once the call's work is queued, only closing can end
  // the worker's wait.
  while (!g_main_context_pending(nullptr)) std::this_thread::yield();
  main->close();
  worker.join();
  EXPECT_EQ(answer, std::nullopt);
  EXPECT_FALSE(ran);
  EXPECT_FALSE(main->post([] {}));
  EXPECT_EQ(main->call([] { return 3; }), std::nullopt);
}

}  // namespace
}  // namespace dorvale::platform::webkit
