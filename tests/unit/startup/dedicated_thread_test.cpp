/*
 * Tests that run_on_dedicated_thread runs the job on a new thread with the asked name and stack
 * size and returns only after it finishes. When no thread can start, it reports an error
 * containing "os error" and never runs the job.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstddef>
#include <string>

#include "lib/dedicated_thread.hpp"

namespace {

// Filled by the job on its own thread and read by the test once the call returns.
struct Observed {
  bool ran = false;
  bool other_thread = false;
  std::size_t stack_size = 0;
  std::string name;
};

TEST(DedicatedThread, RunsTheJobOnItsOwnThreadWithTheStackAsked) {
  constexpr std::size_t stack = 8 * 1024 * 1024;
  const pthread_t caller = pthread_self();
  Observed seen;
  const auto result = dorvale::run_on_dedicated_thread("app-context", stack, [&] {
    seen.ran = true;
    // pthread_equal returns zero for different threads, so true means the job left the caller's
    // thread.
    seen.other_thread = pthread_equal(pthread_self(), caller) == 0;
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
      pthread_attr_getstacksize(&attributes, &seen.stack_size);
      pthread_attr_destroy(&attributes);
    }
    // Linux thread names hold at most 15 characters plus the terminator, and "app-context" fits.
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    seen.name = name;
  });
  ASSERT_TRUE(result.ok()) << result.error().text;
  // The job has finished when the call returns.
  EXPECT_TRUE(seen.ran);
  EXPECT_TRUE(seen.other_thread);
  EXPECT_EQ(seen.stack_size, stack);
  EXPECT_EQ(seen.name, "app-context");
}

TEST(DedicatedThread, ReportsTheSystemErrorWhenNoThreadCanStart) {
  bool ran = false;
  // No address space holds a stack this large.
  const auto result =
      dorvale::run_on_dedicated_thread("too-large", std::size_t{1} << 60, [&] { ran = true; });
  ASSERT_FALSE(result.ok());
  EXPECT_NE(result.error().text.find("os error"), std::string::npos) << result.error().text;
  EXPECT_FALSE(ran);
}

}  // namespace
