#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace dorvale::test_support {

/// The eight bytes that every PNG file begins with.
inline constexpr std::string_view PNG_SIGNATURE = "\x89PNG\r\n\x1a\n";

/// A file's bytes, or an error when it cannot be read.
platform::Result<std::string> read_file_bytes(const std::filesystem::path& path);

/// A picture file that decodes whole as a PNG image.
struct PngPicture {
  std::string bytes;
  int width = 0;
  int height = 0;
};

/// Reads and decodes the PNG file at `path`; fails when the file is missing, does not begin
/// with the PNG signature or does not decode (a file still being written included).
platform::Result<PngPicture> read_png_file(const std::filesystem::path& path);

}  // namespace dorvale::test_support
