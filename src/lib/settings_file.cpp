#include "lib/settings_file.hpp"

#include <sys/stat.h>
#include <time.h>

#include <cstdio>
#include <ctime>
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

// The app's own files are a few kilobytes; this leaves room for any template. A larger file is
// refused unread.
constexpr std::size_t MAX_FILE_BYTES = std::size_t{16} * 1024 * 1024;

constexpr auto FILE_PERMISSIONS =
    std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;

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

/// The record stored in the file at `path`, or nothing when the file holds none or cannot be read.
std::optional<AppSettings> stored_record(const std::filesystem::path& path) {
  try {
    const auto text = read_file(path, MAX_FILE_BYTES);
    if (!text || !is_valid_utf8(*text)) return std::nullopt;
    const auto value = record_value(*text);
    if (!value) return std::nullopt;
    auto settings = app_settings_from_json(*value);
    if (!settings) return std::nullopt;
    return std::move(settings).value();
  } catch (const std::bad_alloc&) {
    // A record too large to hold in memory is no record either.
    return std::nullopt;
  }
}

/// Whether what has the settings file's name would be lost with a record that no load can give:
/// a regular file that holds no record (or cannot be read), or a named pipe, socket or device,
/// which is never opened here. A folder is not: the save fails on it and leaves it. A symbolic
/// link is not either: the save replaces the link and leaves what it names.
bool needs_keeping(const std::filesystem::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return false;
  if (S_ISDIR(info.st_mode) || S_ISLNK(info.st_mode)) return false;
  return !S_ISREG(info.st_mode) || !stored_record(path);
}

/// The name that a kept file gets beside the settings file, with the local time of the save:
/// "settings.json.unreadable-20261216-153000".
std::string kept_file_name(const std::filesystem::path& path) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char stamp[32] = "";
  if (::localtime_r(&now, &local) != nullptr) {
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  }
  return path.filename().string() + ".unreadable-" + stamp;
}

/// Moves a settings file that no load can read out of the way of a save, under a name of its
/// own that never replaces an earlier one.
platform::Result<void> keep_unreadable_file(const std::filesystem::path& path) {
  if (!needs_keeping(path)) return platform::success();
  const auto kept = move_to_free_name(path, kept_file_name(path));
  if (!kept) return kept.error();
  return platform::success();
}

}  // namespace

AppSettings read_settings(const std::filesystem::path& path) {
  return stored_record(path).value_or(default_app_settings());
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
      path, settings_file_text(settings), ExistingFile::Replace, FILE_PERMISSIONS, FileMode::Exact,
      [&] { return keep_unreadable_file(path); });
  if (!written) return written.error();
  return platform::success();
}

}  // namespace dorvale
