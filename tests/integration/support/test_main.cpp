// The main of every integration test executable: GTK is initialised on the main thread, which
// then runs the tests (in-process window tests pump the GTK main context themselves), in a home
// of the process's own that goes when the tests end.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "integration/support/test_home.hpp"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const auto home = dorvale::test_support::enter_test_process_home();
  int result = 1;
  if (gtk_init_check(&argc, &argv)) {
    result = RUN_ALL_TESTS();
  } else {
    std::fprintf(stderr, "integration tests need a display (run them under xvfb-run)\n");
  }
  if (home) {
    std::error_code ignored;
    std::filesystem::remove_all(*home, ignored);
  }
  return result;
}
