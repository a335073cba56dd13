/*
 * Finds the running process's children through /proc and has GLib collect each one when it ends.
 * parse_child_ids reads one thread's children file, children_of merges the files of every thread
 * of a process into a sorted list without duplicates, and adopt_leftover_children gives each child
 * of the current process a child watch whose callback only calls g_spawn_close_pid.
 */
#include "platform/plugins/leftover_children.hpp"

#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace dorvale::platform::plugins {
namespace {

/// Collected by GLib before this runs; nothing else is to be done with an ended leftover.
void leftover_ended(GPid pid, gint /*status*/, gpointer /*data*/) { g_spawn_close_pid(pid); }

}  // namespace

std::vector<pid_t> parse_child_ids(std::string_view text) {
  std::vector<pid_t> ids;
  while (!text.empty()) {
    const auto start = text.find_first_not_of(" \t\n");
    if (start == std::string_view::npos) break;
    text.remove_prefix(start);
    // find_first_of answers npos for the last id, so min clips it to the text's size; "12 34"
    // yields 12, then 34.
    const auto end = std::min(text.find_first_of(" \t\n"), text.size());
    pid_t id = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + end, id);
    // An id must fill its whole word and be positive: "12x" and "0" are skipped.
    if (error == std::errc() && stop == text.data() + end && id > 0) ids.push_back(id);
    text.remove_prefix(end);
  }
  return ids;
}

std::vector<pid_t> children_of(pid_t pid) {
  std::vector<pid_t> children;
  std::error_code error;
  const auto tasks = std::filesystem::path("/proc") / std::to_string(pid) / "task";
  // With the error_code overload a missing process yields an end iterator, so the loop runs zero
  // times and the answer is empty.
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream file(task.path() / "children");
    if (!file) continue;  // the thread has ended meanwhile
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const auto ids = parse_child_ids(text);
    children.insert(children.end(), ids.begin(), ids.end());
  }
  std::sort(children.begin(), children.end());
  children.erase(std::unique(children.begin(), children.end()), children.end());
  return children;
}

std::vector<pid_t> current_children() { return children_of(::getpid()); }

std::size_t adopt_leftover_children() {
  const auto children = current_children();
  for (const pid_t child : children) g_child_watch_add(child, &leftover_ended, nullptr);
  return children.size();
}

}  // namespace dorvale::platform::plugins
