#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.hpp"

namespace dorvale::platform::plugins {

/// What the running process was started as: its executable and its command line.
struct ProcessImage {
  std::filesystem::path executable;
  std::vector<std::string> arguments;  // argv, the program name first
};

/// The running process's image, read from /proc/self. Read it early: once an update has
/// replaced the executable, /proc/self/exe names the removed file.
Result<ProcessImage> current_process_image();

/// The executable's path from the target of the /proc/self/exe link; a removed or replaced
/// file (" (deleted)") is refused.
Result<std::filesystem::path> executable_from_link(std::string_view link_target);

/// Splits the NUL-terminated strings of /proc/self/cmdline.
std::vector<std::string> split_command_line(std::string_view raw);

/// Marks every descriptor from `first` up close-on-exec, so a replacement image inherits
/// nothing but the standard streams (no display connection, no sockets of helper processes).
Result<void> close_descriptors_on_exec(int first);

/// Replaces the process with `image` (same environment). Answers only when that fails.
Result<void> exec_image(const ProcessImage& image);

}  // namespace dorvale::platform::plugins
