#include "lib/startup.hpp"

#include <cstdio>
#include <cstdlib>

// Placeholder until the start-up sequence lands.
namespace dorvale {

void start_application() { std::exit(run_application()); }

int run_application(const LaunchOptions&) {
  std::fprintf(stderr, "start-up is not implemented yet\n");
  return 101;
}

}  // namespace dorvale
