/*
 * Walks the process tree below a host breadth first, reads each child's command name from /proc,
 * and keeps those that match the truncated web process name.
 */
#include "integration/support/web_processes.hpp"

#include <fstream>
#include <string>

#include "platform/plugins/leftover_children.hpp"

namespace dorvale::test_support {

std::vector<pid_t> web_processes_of(pid_t host) {
  // The kernel keeps the first 15 bytes of a command's name.
  const std::string web_process_name = std::string("WebKitWebProcess").substr(0, 15);
  std::vector<pid_t> below = {host};
  std::vector<pid_t> found;
  // Indexes are used rather than iterators, because push_back grows below while it is being
  // walked.
  for (std::size_t next = 0; next < below.size(); ++next) {
    for (const pid_t child : platform::plugins::children_of(below[next])) {
      below.push_back(child);
      std::ifstream comm("/proc/" + std::to_string(child) + "/comm");
      std::string name;
      if (std::getline(comm, name) && name == web_process_name) found.push_back(child);
    }
  }
  return found;
}

}  // namespace dorvale::test_support
