#include <filesystem>
#include <string_view>

#include "lib/base64_payload.hpp"
#include "lib/command_bodies.hpp"
#include "lib/file_output.hpp"
#include "lib/target_path.hpp"
#include "lib/utf8_text.hpp"

// The "save_report_file" and "save_screenshot_file" commands. Neither creates a folder, and a
// write that fails leaves the file that was there before.
namespace dorvale {
namespace {

using platform::Error;

constexpr std::string_view PNG_DATA_URL_PREFIX = "data:image/png;base64,";

constexpr const char* NO_SCREENSHOT_FOLDER = "スクショの保存先フォルダが設定されていません";
constexpr const char* NOT_A_PNG_DATA_URL = "スクショが PNG の data URL ではありません";
constexpr const char* BROKEN_IMAGE_DATA = "スクショの画像データが壊れています";

// New output files may be read and written by everyone the file-creation mask lets.
constexpr auto OUTPUT_FILE_PERMISSIONS =
    std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
    std::filesystem::perms::group_read | std::filesystem::perms::group_write |
    std::filesystem::perms::others_read | std::filesystem::perms::others_write;

std::string path_text(const std::filesystem::path& path) { return to_valid_utf8(path.string()); }

Json save_result(std::string_view status, const std::filesystem::path& path) {
  Json result = Json::object();
  result["status"] = status;
  result["path"] = path_text(path);
  return result;
}

}  // namespace

Result<Json> save_report_file(const std::string& folder, const std::string& filename,
                              const std::string& contents, bool overwrite) {
  const auto path = target_path(folder, filename);
  if (!overwrite && path_exists(path)) return save_result("exists", path);
  // Without overwrite, a file that appears after the test above is kept all the same.
  const auto written =
      write_file_atomically(path, contents, overwrite ? ExistingFile::Replace : ExistingFile::Keep,
                            OUTPUT_FILE_PERMISSIONS);
  if (!written) return written.error();
  return save_result(*written == WriteOutcome::Written ? "saved" : "exists", path);
}

Result<Json> save_screenshot_file(const std::string& folder, const std::string& filename,
                                  const std::string& data_url) {
  if (folder.empty()) return Error{NO_SCREENSHOT_FOLDER};
  if (!data_url.starts_with(PNG_DATA_URL_PREFIX)) return Error{NOT_A_PNG_DATA_URL};
  const auto image =
      decode_base64_payload(std::string_view(data_url).substr(PNG_DATA_URL_PREFIX.size()));
  if (!image) return Error{BROKEN_IMAGE_DATA};

  const auto path = target_path(folder, filename);
  const auto written =
      write_file_atomically(path, *image, ExistingFile::Replace, OUTPUT_FILE_PERMISSIONS);
  if (!written) return written.error();
  return Json(path_text(path));
}

}  // namespace dorvale
