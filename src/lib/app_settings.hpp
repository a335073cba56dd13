#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/json.hpp"
#include "platform/result.hpp"

namespace dorvale {

/// The user's settings, in field order.
struct AppSettings {
  std::vector<std::string> project_keywords;
  std::string selected_project_keyword;
  std::string common_template;
  std::string output_folder;
  std::string filename_format;
  std::string details_draft;
  bool show_fetch_window = true;
  bool save_screenshots = false;
  std::string screenshot_folder;
  std::string screenshot_filename_format;

  friend bool operator==(const AppSettings&, const AppSettings&) = default;
};

/// The record with every field at its default.
AppSettings default_app_settings();

/// Whether `key` is the JSON key of one of the ten fields, exactly, case included.
bool is_app_settings_key(std::string_view key);

/// Reads a record by the reading rules (object or array form); the error is the reader's
/// detail text ("missing field `detailsDraft`", "invalid type: null, expected a string", ...).
platform::Result<AppSettings> app_settings_from_json(const platform::Json& value);

/// The record as a JSON object with the ten keys in field order.
platform::Json app_settings_to_json(const AppSettings& settings);

}  // namespace dorvale
