// The settings argument reader (the record a page hands to "save_settings"). The input is the
// argument's JSON text; a value is read as a record exactly when the reading rules say so,
// checked here field by field: an object needs the five required keys and takes the optional
// ones, an array gives the fields in order (the required ones at least), every given field must
// have its type. A record read that way comes back the same through its JSON and its file text.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lib/app_settings.hpp"
#include "lib/settings_file.hpp"
#include "platform/json.hpp"
#include "tests/fuzz/fuzz_support.hpp"

namespace {

using dorvale::AppSettings;
using dorvale::fuzz::require;
using dorvale::platform::Json;

enum class Kind { StringList, String, Bool };

struct Field {
  std::string_view key;
  Kind kind;
  bool required;
};

constexpr std::array<Field, 10> FIELDS{{
    {"projectKeywords", Kind::StringList, true},
    {"selectedProjectKeyword", Kind::String, false},
    {"commonTemplate", Kind::String, true},
    {"outputFolder", Kind::String, true},
    {"filenameFormat", Kind::String, true},
    {"detailsDraft", Kind::String, true},
    {"showFetchWindow", Kind::Bool, false},
    {"saveScreenshots", Kind::Bool, false},
    {"screenshotFolder", Kind::String, false},
    {"screenshotFilenameFormat", Kind::String, false},
}};

bool has_kind(const Json& value, Kind kind) {
  switch (kind) {
    case Kind::String:
      return value.is_string();
    case Kind::Bool:
      return value.is_boolean();
    case Kind::StringList:
      if (!value.is_array()) return false;
      for (const auto& item : value) {
        if (!item.is_string()) return false;
      }
      return true;
  }
  return false;
}

void store(AppSettings& record, std::size_t field, const Json& value) {
  switch (field) {
    case 0:
      record.project_keywords = value.get<std::vector<std::string>>();
      return;
    case 1:
      record.selected_project_keyword = value.get<std::string>();
      return;
    case 2:
      record.common_template = value.get<std::string>();
      return;
    case 3:
      record.output_folder = value.get<std::string>();
      return;
    case 4:
      record.filename_format = value.get<std::string>();
      return;
    case 5:
      record.details_draft = value.get<std::string>();
      return;
    case 6:
      record.show_fetch_window = value.get<bool>();
      return;
    case 7:
      record.save_screenshots = value.get<bool>();
      return;
    case 8:
      record.screenshot_folder = value.get<std::string>();
      return;
    default:
      record.screenshot_filename_format = value.get<std::string>();
      return;
  }
}

/// The record the reading rules make of `value`, if any.
std::optional<AppSettings> expected_record(const Json& value) {
  AppSettings record = dorvale::default_app_settings();
  if (value.is_object()) {
    for (std::size_t i = 0; i < FIELDS.size(); ++i) {
      const auto found = value.find(std::string(FIELDS[i].key));
      if (found == value.end()) {
        if (FIELDS[i].required) return std::nullopt;
        continue;
      }
      if (!has_kind(*found, FIELDS[i].kind)) return std::nullopt;
      store(record, i, *found);
    }
    return record;
  }
  if (value.is_array()) {
    if (value.size() > FIELDS.size()) return std::nullopt;
    for (std::size_t i = 0; i < FIELDS.size(); ++i) {
      if (i >= value.size()) {
        if (FIELDS[i].required) return std::nullopt;
        continue;
      }
      if (!has_kind(value[i], FIELDS[i].kind)) return std::nullopt;
      store(record, i, value[i]);
    }
    return record;
  }
  return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Json value = Json::parse(dorvale::fuzz::text_of(data, size), nullptr,
                                 /*allow_exceptions=*/false);
  if (value.is_discarded()) return 0;

  const auto read = dorvale::app_settings_from_json(value);
  const auto expected = expected_record(value);
  require(read.ok() == expected.has_value(),
          "the reader took a value the rules refuse or refused one they take");
  if (!read) {
    require(!read.error().text.empty(), "a refusal without a text");
    return 0;
  }
  require(*read == *expected, "the reader made another record than the rules");

  const auto again = dorvale::app_settings_from_json(dorvale::app_settings_to_json(*read));
  require(again.ok() && *again == *read, "the record's JSON does not read back as the record");
  const Json file_value = Json::parse(dorvale::settings_file_text(*read), nullptr, false);
  const auto from_file = dorvale::app_settings_from_json(file_value);
  require(from_file.ok() && *from_file == *read,
          "the record's file text does not read back as the record");
  return 0;
}
