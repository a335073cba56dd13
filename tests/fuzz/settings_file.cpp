// The settings file reader. Whatever the file holds, reading it answers either the defaults or
// a record whose own file text reads back as the same record, and leaves the file as it was.
// A record can only come from a file that is one JSON value: valid UTF-8, no byte-order mark,
// no NUL byte anywhere. The input is read twice: as a whole file, and as the value of a key the
// record does not have inside a file that is valid otherwise, which must then load that record
// whenever the value is a JSON value.
#include <cstdint>
#include <string>
#include <string_view>

#include "lib/app_settings.hpp"
#include "lib/settings_file.hpp"
#include "lib/utf8_text.hpp"
#include "tests/fuzz/fuzz_support.hpp"
#include "tests/fuzz/json_grammar.hpp"

namespace {

using dorvale::AppSettings;
using dorvale::fuzz::require;

AppSettings read_file_holding(std::string_view text) {
  const auto path = dorvale::fuzz::scratch_folder() / "settings.json";
  dorvale::fuzz::put_file(path, text);
  AppSettings loaded = dorvale::read_settings(path);
  require(dorvale::fuzz::file_bytes(path) == text, "reading changed the settings file");
  return loaded;
}

/// A record that differs from the defaults in every field.
AppSettings sample_record() {
  AppSettings record;
  record.project_keywords = {"案件A", "b\"\\\n"};
  record.selected_project_keyword = "案件A";
  record.common_template = "{{details}}";
  record.output_folder = "/reports";
  record.filename_format = "YYYYMMDD.txt";
  record.details_draft = "draft\t";
  record.show_fetch_window = false;
  record.save_screenshots = true;
  record.screenshot_folder = "/shots";
  record.screenshot_filename_format = "shot";
  return record;
}

void check_whole_file(std::string_view text) {
  const AppSettings loaded = read_file_holding(text);
  if (loaded == dorvale::default_app_settings()) return;
  require(dorvale::is_valid_utf8(text), "a record was read from text that is not UTF-8");
  require(!text.starts_with("\xEF\xBB\xBF"),
          "a record was read from a file with a byte-order mark");
  require(text.find('\0') == std::string_view::npos,
          "a record was read from a file holding a NUL byte");
  require(read_file_holding(dorvale::settings_file_text(loaded)) == loaded,
          "the record's own file text does not read back as the record");
}

void check_unknown_value(std::string_view value) {
  const AppSettings record = sample_record();
  std::string text = dorvale::settings_file_text(record);
  // The record's text begins "{\n"; the unknown key goes first.
  text.insert(2, "  \"notAField\": " + std::string(value) + ",\n");
  const bool is_value = dorvale::fuzz::is_json_text(value) && dorvale::is_valid_utf8(value);
  const AppSettings loaded = read_file_holding(text);
  if (is_value) {
    require(loaded == record, "a JSON value under an unknown key kept the record from loading");
  } else {
    require(loaded == record || loaded == dorvale::default_app_settings(),
            "a file was read as neither its record nor the defaults");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto text = dorvale::fuzz::text_of(data, size);
  check_whole_file(text);
  check_unknown_value(text);
  return 0;
}
