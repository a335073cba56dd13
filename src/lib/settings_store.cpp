#include "lib/app_settings.hpp"
#include "lib/command_bodies.hpp"

// Placeholder bodies until the settings store lands.
namespace dorvale {

AppSettings default_app_settings() { return {}; }
platform::Result<AppSettings> app_settings_from_json(const platform::Json&) {
  return platform::Error{"not implemented"};
}
platform::Json app_settings_to_json(const AppSettings&) { return platform::Json::object(); }
Result<Json> load_settings(AppHandle&) { return platform::Error{"not implemented"}; }
Result<Json> save_settings(AppHandle&, const AppSettings&) {
  return platform::Error{"not implemented"};
}

}  // namespace dorvale
