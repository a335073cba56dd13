#include "lib/command_bodies.hpp"

// Placeholder body until the screenshot lands.
namespace dorvale {

Result<Json> capture_crowdworks_screenshot(AppHandle&, std::chrono::milliseconds) {
  return platform::Error{"not implemented"};
}

}  // namespace dorvale
