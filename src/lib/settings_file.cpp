#include "lib/settings_file.hpp"

#include <cstdio>
#include <new>
#include <optional>
#include <set>
#include <string_view>

#include "lib/file_output.hpp"
#include "lib/utf8_text.hpp"
#include "platform/json.hpp"
#include "platform/json_scanner.hpp"

namespace dorvale {
namespace {

using platform::Json;

// The record's values nest two levels at most (the keyword list in the array form). Values of
// the record's keys are built only up to this depth; deeper ones are refused unbuilt.
constexpr std::size_t MAX_BUILT_DEPTH = 16;

/// The members of the object that begins at `json` whose keys are the record's, built; every
/// other member is checked and passed over with its value unbuilt. Nothing when the object
/// breaks the grammar or gives a key twice.
std::optional<Json> record_members(platform::JsonScanner& json) {
  Json members = Json::object();
  if (!json.take('{')) return std::nullopt;
  if (json.take('}')) return members;
  std::set<std::string> keys;
  do {
    auto key = json.read_string();
    if (!key || !keys.insert(*key).second || !json.take(':')) return std::nullopt;
    if (!is_app_settings_key(*key)) {
      if (!json.skip_value()) return std::nullopt;
      continue;
    }
    auto value = json.read_value(MAX_BUILT_DEPTH);
    if (!value) return std::nullopt;
    members[std::move(*key)] = std::move(*value);
  } while (json.take(','));
  if (!json.take('}')) return std::nullopt;
  return members;
}

/// The one JSON value of `text`, with only JSON white space around it, as far as the reading
/// rules look at it; nothing when the text holds anything else (a byte-order mark, a comment,
/// a NUL byte, text around the value) or the object gives a key twice.
std::optional<Json> record_value(std::string_view text) {
  platform::JsonScanner json(text);
  auto value = json.peek() == '{' ? record_members(json) : json.read_value(MAX_BUILT_DEPTH);
  if (!value || !json.at_end()) return std::nullopt;
  return value;
}

void append_json_string(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
          out += escape;
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

void append_member(std::string& out, std::string_view key) {
  out += "  ";
  append_json_string(out, key);
  out += ": ";
}

void append_text_member(std::string& out, std::string_view key, std::string_view value) {
  append_member(out, key);
  append_json_string(out, value);
}

void append_bool_member(std::string& out, std::string_view key, bool value) {
  append_member(out, key);
  out += value ? "true" : "false";
}

}  // namespace

AppSettings read_settings(const std::filesystem::path& path) {
  try {
    const auto text = read_file(path);
    if (!text || !is_valid_utf8(*text)) return default_app_settings();
    const auto value = record_value(*text);
    if (!value) return default_app_settings();
    auto settings = app_settings_from_json(*value);
    if (!settings) return default_app_settings();
    return std::move(settings).value();
  } catch (const std::bad_alloc&) {
    // A file too large to hold is no record either.
    return default_app_settings();
  }
}

std::string settings_file_text(const AppSettings& settings) {
  std::string out = "{\n";

  append_member(out, "projectKeywords");
  if (settings.project_keywords.empty()) {
    out += "[]";
  } else {
    out += "[\n";
    for (std::size_t i = 0; i < settings.project_keywords.size(); ++i) {
      out += "    ";
      append_json_string(out, settings.project_keywords[i]);
      if (i + 1 < settings.project_keywords.size()) out += ',';
      out += '\n';
    }
    out += "  ]";
  }
  out += ",\n";

  append_text_member(out, "selectedProjectKeyword", settings.selected_project_keyword);
  out += ",\n";
  append_text_member(out, "commonTemplate", settings.common_template);
  out += ",\n";
  append_text_member(out, "outputFolder", settings.output_folder);
  out += ",\n";
  append_text_member(out, "filenameFormat", settings.filename_format);
  out += ",\n";
  append_text_member(out, "detailsDraft", settings.details_draft);
  out += ",\n";
  append_bool_member(out, "showFetchWindow", settings.show_fetch_window);
  out += ",\n";
  append_bool_member(out, "saveScreenshots", settings.save_screenshots);
  out += ",\n";
  append_text_member(out, "screenshotFolder", settings.screenshot_folder);
  out += ",\n";
  append_text_member(out, "screenshotFilenameFormat", settings.screenshot_filename_format);
  out += "\n}";
  return out;
}

platform::Result<void> write_settings(const std::filesystem::path& path,
                                      const AppSettings& settings) {
  const auto written = write_file_atomically(
      path, settings_file_text(settings), ExistingFile::Replace,
      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  if (!written) return written.error();
  return platform::success();
}

}  // namespace dorvale
