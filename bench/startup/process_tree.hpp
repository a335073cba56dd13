#pragma once

#include <sys/types.h>

#include <cstdint>
#include <vector>

#include "platform/result.hpp"

namespace dorvale::bench {

/// `root` and every process descended from it, from the parent ids in /proc.
std::vector<pid_t> process_tree(pid_t root);

/// The memory of a process tree, in KiB, summed over its processes.
struct TreeMemory {
  /// Proportional set size: each resident page divided by the number of processes that map
  /// it, on the whole machine.
  std::uint64_t pss_kib = 0;
  /// Pages that only one process maps (the unique set size).
  std::uint64_t private_kib = 0;
};

/// The memory of `root`'s process tree from each process's /proc/<pid>/smaps_rollup ("Pss:",
/// "Private_Clean:" and "Private_Dirty:"). A process that ends while it is read counts nothing.
platform::Result<TreeMemory> tree_memory(pid_t root);

}  // namespace dorvale::bench
