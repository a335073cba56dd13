/*
 * Finds a process's descendants by scanning /proc once for each numeric entry's parent id, then
 * walking that parent-to-children map breadth first from the root. tree_memory sums the Pss,
 * Private_Clean and Private_Dirty lines of each process's smaps_rollup over that tree, and fails
 * only when the root's own Pss line is missing.
 */
#include "process_tree.hpp"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

namespace dorvale::bench {

namespace {

std::optional<pid_t> number_of(std::string_view text) {
  pid_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Entries such as self, or text with anything after the digits, give nothing and are skipped.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

/// The parent id from /proc/<pid>/stat ("pid (name) state ppid ..."; the name may hold
/// spaces and parentheses, so the fields are read after the last ")").
std::optional<pid_t> parent_of(const std::filesystem::path& process_dir) {
  std::ifstream file(process_dir / "stat");
  std::string stat;
  if (!std::getline(file, stat)) return std::nullopt;
  const auto name_end = stat.rfind(')');
  if (name_end == std::string::npos) return std::nullopt;
  // For "7 (a) b) S 1 ...", rfind lands on the second ")", which leaves " S 1 ..."; the state
  // comes first, then the parent.
  std::istringstream fields(stat.substr(name_end + 1));
  std::string state;
  pid_t parent = 0;
  if (!(fields >> state >> parent)) return std::nullopt;
  return parent;
}

}  // namespace

std::vector<pid_t> process_tree(pid_t root) {
  std::multimap<pid_t, pid_t> children;
  std::error_code error;
  // Opening /proc reports into error instead of throwing. A process that is gone before its stat
  // is read has no parent and is left out.
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const auto pid = number_of(entry.path().filename().string());
    if (!pid) continue;
    if (const auto parent = parent_of(entry.path())) children.emplace(*parent, *pid);
  }
  std::vector<pid_t> tree{root};
  // The index loop is used because tree grows while it is walked. Each pid is appended at most
  // once, since it has one parent entry.
  for (std::size_t next = 0; next < tree.size(); ++next) {
    const auto [first, last] = children.equal_range(tree[next]);
    for (auto it = first; it != last; ++it) tree.push_back(it->second);
  }
  return tree;
}

platform::Result<TreeMemory> tree_memory(pid_t root) {
  TreeMemory memory;
  bool root_read = false;
  for (const pid_t pid : process_tree(root)) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string line;
    while (std::getline(file, line)) {
      std::istringstream fields(line);
      std::string key;
      std::uint64_t kib = 0;
      if (!(fields >> key >> kib)) continue;
      if (key == "Pss:") {
        memory.pss_kib += kib;
        // Only the root's Pss shows the read worked; a helper that ended meanwhile simply adds
        // nothing.
        if (pid == root) root_read = true;
      } else if (key == "Private_Clean:" || key == "Private_Dirty:") {
        memory.private_kib += kib;
      }
    }
  }
  if (!root_read) {
    return platform::Error{"cannot read the memory of process " + std::to_string(root)};
  }
  return memory;
}

}  // namespace dorvale::bench
