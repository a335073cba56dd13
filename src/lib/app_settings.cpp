/*
 * Converts the user's settings record to and from JSON. A single table, `FIELDS`, ties each of the
 * ten JSON keys to whether it is required and to a reader that fills one member of `AppSettings`.
 * Object input is matched by key and array input by position. Both start from
 * `default_app_settings`, so optional fields that are absent keep their defaults. Writing emits
 * all ten keys, and reader errors pass through unchanged as the result's text.
 */
#include "lib/app_settings.hpp"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/json_reader.hpp"

namespace dorvale {
namespace {

namespace reader = platform::json_reader;
using platform::Error;
using platform::Json;
using platform::Result;

constexpr std::string_view DEFAULT_COMMON_TEMPLATE =
    "お世話になっております。●●です。\n"
    "\n"
    "本日は合計{{today_work_time}}稼働いたしました。\n"
    "以下、内容内訳です。\n"
    "{{details}}\n"
    "\n"
    "今月の合計稼働時間：{{monthly_work_time}}\n"
    "今月の残り時間　　：{{remaining_time}}\n"
    "超過時間：{{over_time}}\n"
    "ーーーー\n"
    "◆今後のお休み予定\n"
    "なし\n";

constexpr std::string_view DEFAULT_FILENAME_FORMAT = "YYYY-MM-DD_日報.txt";
constexpr std::string_view DEFAULT_SCREENSHOT_FILENAME_FORMAT = "YYYY-MM-DD_勤怠";

// Type names that appear in the reader's error texts for a wrong type or length.
constexpr std::string_view EXPECTED_RECORD = "struct AppSettings";
constexpr std::string_view EXPECTED_RECORD_ARRAY = "struct AppSettings with 10 elements";

/// The ten fields in field order: their JSON key, whether a record must hold them, and how a
/// value is read into the record.
struct Field {
  std::string_view key;
  bool required;
  Result<void> (*read)(const Json& value, AppSettings& settings);
};

// Moves a successful read into the member; on failure the member keeps its earlier value.
template <class T>
Result<void> assign(Result<T> read, T& target) {
  if (!read) return read.error();
  target = std::move(read).value();
  return platform::success();
}

// Entry order gives the array form's positions and which missing field is named first. Required
// entries are at indexes 0 and 2 to 5; index 1 and indexes 6 to 9 are optional.
constexpr std::array<Field, 10> FIELDS{{
    {"projectKeywords", true,
     [](const Json& v, AppSettings& s) {
       return assign(reader::read_string_list(v), s.project_keywords);
     }},
    {"selectedProjectKeyword", false,
     [](const Json& v, AppSettings& s) {
       return assign(reader::read_string(v), s.selected_project_keyword);
     }},
    {"commonTemplate", true,
     [](const Json& v, AppSettings& s) {
       return assign(reader::read_string(v), s.common_template);
     }},
    {"outputFolder", true,
     [](const Json& v, AppSettings& s) { return assign(reader::read_string(v), s.output_folder); }},
    {"filenameFormat", true,
     [](const Json& v, AppSettings& s) {
       return assign(reader::read_string(v), s.filename_format);
     }},
    {"detailsDraft", true,
     [](const Json& v, AppSettings& s) { return assign(reader::read_string(v), s.details_draft); }},
    {"showFetchWindow", false,
     [](const Json& v, AppSettings& s) {
       return assign(reader::read_bool(v), s.show_fetch_window);
     }},
    {"saveScreenshots", false,
     [](const Json& v, AppSettings& s) {
       return assign(reader::read_bool(v), s.save_screenshots);
     }},
    {"screenshotFolder", false,
     [](const Json& v, AppSettings& s) {
       return assign(reader::read_string(v), s.screenshot_folder);
     }},
    {"screenshotFilenameFormat", false,
     [](const Json& v, AppSettings& s) {
       return assign(reader::read_string(v), s.screenshot_filename_format);
     }},
}};

/// The index of the field whose key is exactly `key`, if any.
std::optional<std::size_t> field_index(std::string_view key) {
  for (std::size_t i = 0; i < FIELDS.size(); ++i) {
    if (FIELDS[i].key == key) return i;
  }
  return std::nullopt;
}

Result<AppSettings> from_object(const Json& object) {
  // Optional fields keep their defaults unless given.
  AppSettings settings = default_app_settings();
  // Records which table fields were given, so required ones can be reported missing after every
  // key is read.
  std::array<bool, FIELDS.size()> seen{};
  for (const auto& [key, value] : object.items()) {
    const auto index = field_index(key);
    if (!index) continue;  // unknown keys are skipped with their values
    // A bad value stops reading at once, and the reader's own error is returned.
    if (auto read = FIELDS[*index].read(value, settings); !read) return read.error();
    seen[*index] = true;
  }
  for (std::size_t i = 0; i < FIELDS.size(); ++i) {
    // Checked in table order, so the first absent required field is the one named.
    if (FIELDS[i].required && !seen[i]) return Error{reader::missing_field(FIELDS[i].key)};
  }
  return settings;
}

Result<AppSettings> from_array(const Json& array) {
  AppSettings settings = default_app_settings();
  for (std::size_t i = 0; i < FIELDS.size(); ++i) {
    // An array may be short only where the rest is optional. With 1 element, index 1 is skipped
    // but index 2 fails; 6 elements is the least accepted, since index 5 is the last required
    // field.
    if (i >= array.size()) {
      // Only optional fields may be left off the end.
      if (FIELDS[i].required) {
        return Error{reader::invalid_length(array.size(), EXPECTED_RECORD_ARRAY)};
      }
      continue;
    }
    if (auto read = FIELDS[i].read(array[i], settings); !read) return read.error();
  }
  // Checked only after the ten reads, so a bad element among the first ten is reported before an
  // over-long array.
  if (array.size() > FIELDS.size()) {
    return Error{reader::invalid_length(array.size(), "fewer elements in array")};
  }
  return settings;
}

}  // namespace

// Keywords, folders and the draft stay empty; the two booleans are set to the same values as the
// struct's own defaults.
AppSettings default_app_settings() {
  AppSettings settings;
  settings.common_template = std::string(DEFAULT_COMMON_TEMPLATE);
  settings.filename_format = std::string(DEFAULT_FILENAME_FORMAT);
  settings.show_fetch_window = true;
  settings.save_screenshots = false;
  settings.screenshot_filename_format = std::string(DEFAULT_SCREENSHOT_FILENAME_FORMAT);
  return settings;
}

// Uses the same exact comparison as from_object, so a key counts here just when reading would use
// it.
bool is_app_settings_key(std::string_view key) { return field_index(key).has_value(); }

platform::Result<AppSettings> app_settings_from_json(const platform::Json& value) {
  if (value.is_object()) return from_object(value);
  if (value.is_array()) return from_array(value);
  // A string, number, boolean or null is rejected, and its type is named in the error.
  return Error{reader::invalid_type(value, EXPECTED_RECORD)};
}

// These keys must stay equal to those in FIELDS for a written record to read back.
platform::Json app_settings_to_json(const AppSettings& settings) {
  Json json = Json::object();
  json["projectKeywords"] = settings.project_keywords;
  json["selectedProjectKeyword"] = settings.selected_project_keyword;
  json["commonTemplate"] = settings.common_template;
  json["outputFolder"] = settings.output_folder;
  json["filenameFormat"] = settings.filename_format;
  json["detailsDraft"] = settings.details_draft;
  json["showFetchWindow"] = settings.show_fetch_window;
  json["saveScreenshots"] = settings.save_screenshots;
  json["screenshotFolder"] = settings.screenshot_folder;
  json["screenshotFilenameFormat"] = settings.screenshot_filename_format;
  return json;
}

}  // namespace dorvale
