// The main of every integration test executable: GTK is initialised on the main thread, which
// then runs the tests (in-process window tests pump the GTK main context themselves).
//
// The process works in a home of its own, in the temporary folder and removed when the tests
// end: what GTK makes in the user's folders (the file chooser's bookmark, recent-file and cache
// folders, for one) goes with it. A death test's child runs this main anew and keeps to the
// home of the process that started it.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace {

constexpr const char* kHomeVariable = "DORVALE_INTEGRATION_TEST_HOME";

/// Makes the process's own home, unless it has one from the process that started it; answers
/// the home that this process made (and so removes), or nothing.
std::optional<std::filesystem::path> enter_own_home() {
  std::optional<std::filesystem::path> made;
  if (std::getenv(kHomeVariable) == nullptr) {
    std::string name = (std::filesystem::temp_directory_path() / "dorvale-test-home-XXXXXX");
    if (::mkdtemp(name.data()) == nullptr) return std::nullopt;
    made = name;
    ::setenv(kHomeVariable, name.c_str(), 1);
  }
  const std::filesystem::path home = std::getenv(kHomeVariable);
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (home / ".local" / "share").c_str(), 1);
  return made;
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const auto home = enter_own_home();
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
