#include <filesystem>
#include <optional>
#include <system_error>

#include "lib/command_bodies.hpp"
#include "lib/known_folders.hpp"
#include "lib/settings_file.hpp"
#include "lib/utf8_text.hpp"

// The "load_settings" and "save_settings" commands. Nothing is cached: every call resolves the
// settings folder again and reads or rewrites the whole file.
namespace dorvale {
namespace {

using platform::Error;

constexpr const char* UNKNOWN_PATH = "unknown path";
constexpr const char* SETTINGS_FILE_NAME = "settings.json";

/// The configuration home joined with the application identifier, or nothing when the
/// configuration home cannot be resolved.
std::optional<std::filesystem::path> settings_folder(const AppHandle& app) {
  const auto config_home = user_config_home();
  if (!config_home) return std::nullopt;
  return *config_home / app.config().package.identifier;
}

}  // namespace

Result<Json> load_settings(AppHandle& app) {
  const auto folder = settings_folder(app);
  if (!folder) return Error{UNKNOWN_PATH};

  AppSettings settings = read_settings(*folder / SETTINGS_FILE_NAME);
  // An unset output folder is answered as the Documents folder; the file keeps it empty.
  if (settings.output_folder.empty()) {
    if (const auto documents = user_documents_folder()) {
      settings.output_folder = to_valid_utf8(documents->string());
    }
  }
  return app_settings_to_json(settings);
}

Result<Json> save_settings(AppHandle& app, const AppSettings& settings) {
  const auto folder = settings_folder(app);
  if (!folder) return Error{UNKNOWN_PATH};

  std::error_code error;
  std::filesystem::create_directories(*folder, error);
  if (error) return Error{folder->string() + ": " + error.message()};

  if (auto written = write_settings(*folder / SETTINGS_FILE_NAME, settings); !written) {
    return written.error();
  }
  return Json(nullptr);
}

}  // namespace dorvale
