/*
 * Gives the test process a private home and remembers its path in DORVALE_INTEGRATION_TEST_HOME.
 * Children inherit that variable, so they reuse the same home instead of making their own.
 */
#include "integration/support/test_home.hpp"

#include <stdlib.h>

#include <cstdlib>
#include <string>

namespace dorvale::test_support {
namespace {

constexpr const char* kHomeVariable = "DORVALE_INTEGRATION_TEST_HOME";

}  // namespace

std::optional<std::filesystem::path> enter_test_process_home() {
  std::optional<std::filesystem::path> made;
  // In a child that inherited the variable, nothing is made and `made` stays empty, so only the
  // first process removes the home.
  if (std::getenv(kHomeVariable) == nullptr) {
    std::string name = (std::filesystem::temp_directory_path() / "dorvale-test-home-XXXXXX");
    // mkdtemp writes the generated name into the string in place.
    if (::mkdtemp(name.data()) == nullptr) return std::nullopt;
    made = name;
    ::setenv(kHomeVariable, name.c_str(), 1);
  }
  // HOME and the XDG variables are set in both cases, pointing under whichever home is in effect.
  const std::filesystem::path home = test_process_home();
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (home / ".local" / "share").c_str(), 1);
  return made;
}

std::filesystem::path test_process_home() {
  const char* home = std::getenv(kHomeVariable);
  // Without the variable, this falls back to the temporary folder itself.
  return home != nullptr ? std::filesystem::path(home) : std::filesystem::temp_directory_path();
}

}  // namespace dorvale::test_support
