#pragma once

#include <filesystem>
#include <optional>

// The user's folders, looked up anew from the environment on every call.
namespace dorvale {

/// The user's configuration home: XDG_CONFIG_HOME when it holds an absolute path, else
/// $HOME/.config; nothing when neither gives a path.
std::optional<std::filesystem::path> user_config_home();

/// The user's documents folder: XDG_DOCUMENTS_DIR from the user-dirs.dirs file in the
/// configuration home, else $HOME/Documents; nothing when neither gives a path.
std::optional<std::filesystem::path> user_documents_folder();

}  // namespace dorvale
