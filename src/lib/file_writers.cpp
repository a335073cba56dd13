#include "lib/command_bodies.hpp"

// Placeholder bodies until the file writers land.
namespace dorvale {

Result<Json> save_report_file(const std::string&, const std::string&, const std::string&, bool) {
  return platform::Error{"not implemented"};
}
Result<Json> save_screenshot_file(const std::string&, const std::string&, const std::string&) {
  return platform::Error{"not implemented"};
}

}  // namespace dorvale
