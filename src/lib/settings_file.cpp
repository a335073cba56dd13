#include "lib/settings_file.hpp"

#include <cstdio>
#include <optional>
#include <set>
#include <string_view>

#include "lib/file_output.hpp"
#include "lib/utf8_text.hpp"
#include "platform/json.hpp"

namespace dorvale {
namespace {

using platform::Json;

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

/// The one JSON value of `text`, or nothing when the text holds anything else: a byte-order
/// mark, a comment, text around the value, or a key that the record object gives twice.
std::optional<Json> parse_single_value(const std::string& text) {
  // The parser would skip a byte-order mark silently and keep only the last of two equal
  // keys, so both are caught here.
  if (text.starts_with(BYTE_ORDER_MARK)) return std::nullopt;

  std::set<std::string> record_keys;
  bool duplicate_key = false;
  const Json::parser_callback_t note_keys = [&](int depth, Json::parse_event_t event,
                                                Json& parsed) {
    // Keys of the outermost object arrive at depth 1.
    if (event == Json::parse_event_t::key && depth == 1 &&
        !record_keys.insert(parsed.get<std::string>()).second) {
      duplicate_key = true;
    }
    return true;
  };
  Json value = Json::parse(text, note_keys, /*allow_exceptions=*/false,
                           /*ignore_comments=*/false);
  if (value.is_discarded() || duplicate_key) return std::nullopt;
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
  const auto text = read_file(path);
  if (!text || !is_valid_utf8(*text)) return default_app_settings();
  const auto value = parse_single_value(*text);
  if (!value) return default_app_settings();
  auto settings = app_settings_from_json(*value);
  if (!settings) return default_app_settings();
  return std::move(settings).value();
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
  return replace_file_atomically(path, settings_file_text(settings));
}

}  // namespace dorvale
