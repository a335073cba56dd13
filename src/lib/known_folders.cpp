/*
 * Finds the user's configuration folder and documents folder as the XDG user-directory conventions
 * describe. user_config_home prefers an absolute XDG_CONFIG_HOME and falls back to HOME/.config.
 * user_documents_folder reads XDG_DOCUMENTS_DIR from user-dirs.dirs in that folder and falls back
 * to HOME/Documents. An unset variable and an empty one are treated alike.
 */
#include "lib/known_folders.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "lib/file_output.hpp"

namespace dorvale {
namespace {

/// The variable's value when it is set and not empty.
std::optional<std::string> environment(const char* name) {
  const char* value = std::getenv(name);
  // An empty value counts as unset, so HOME="" gives no folder.
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

std::string_view trim_leading_blanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

/// The folder that one line of user-dirs.dirs gives for `key`, e.g. for
/// XDG_DOCUMENTS_DIR="$HOME/Documents". Values are absolute or start with $HOME; backslash
/// escapes are undone.
std::optional<std::filesystem::path> user_dir_from_line(std::string_view line, std::string_view key,
                                                        const std::optional<std::string>& home) {
  line = trim_leading_blanks(line);
  if (!line.starts_with(key)) return std::nullopt;
  line = trim_leading_blanks(line.substr(key.size()));
  if (!line.starts_with('=')) return std::nullopt;
  line = trim_leading_blanks(line.substr(1));
  if (!line.starts_with('"')) return std::nullopt;
  line.remove_prefix(1);

  std::string value;
  bool closed = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') {
      closed = true;
      break;
    }
    // A backslash makes the next character literal, so \" keeps a quote in the value. A backslash
    // at the very end stays as itself.
    if (line[i] == '\\' && i + 1 < line.size()) ++i;
    value += line[i];
  }
  // A value with no closing quote names no folder.
  if (!closed) return std::nullopt;

  std::string folder;
  if (value.starts_with("$HOME")) {
    if (!home) return std::nullopt;
    // With HOME "/home/a", "$HOME/Documents" drops its five-character prefix and becomes
    // "/home/a/Documents".
    folder = *home + value.substr(5);
  } else if (value.starts_with('/')) {
    folder = value;
  } else {
    return std::nullopt;
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return std::filesystem::path(folder);
}

std::optional<std::filesystem::path> user_dir(std::string_view key,
                                              const std::optional<std::string>& home) {
  const auto config_home = user_config_home();
  if (!config_home) return std::nullopt;
  // A missing or unreadable file names no folder.
  const auto text = read_file(*config_home / "user-dirs.dirs");
  if (!text) return std::nullopt;
  std::optional<std::filesystem::path> folder;
  std::string_view rest = *text;
  while (!rest.empty()) {
    // A last line with no newline runs to the end of the text.
    const auto end = std::min(rest.find('\n'), rest.size());
    // A later line for the same key wins.
    if (auto found = user_dir_from_line(rest.substr(0, end), key, home)) folder = std::move(found);
    // The min keeps the skip past the newline inside the text on the final line.
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  return folder;
}

}  // namespace

std::optional<std::filesystem::path> user_config_home() {
  // A relative XDG_CONFIG_HOME is ignored, as if it were unset.
  if (const auto config_home = environment("XDG_CONFIG_HOME");
      config_home && std::filesystem::path(*config_home).is_absolute()) {
    return std::filesystem::path(*config_home);
  }
  if (const auto home = environment("HOME")) return std::filesystem::path(*home) / ".config";
  return std::nullopt;
}

std::optional<std::filesystem::path> user_documents_folder() {
  const auto home = environment("HOME");
  // Without HOME, only absolute entries in user-dirs.dirs can name the folder.
  if (auto documents = user_dir("XDG_DOCUMENTS_DIR", home)) return documents;
  if (home) return std::filesystem::path(*home) / "Documents";
  return std::nullopt;
}

}  // namespace dorvale
