#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

// What every fuzz target shares: a check that stops the run when an answer is wrong (libFuzzer
// then writes the input as a reproducer), a scratch folder for the readers and writers that
// work on files, and the input as text.
namespace dorvale::fuzz {

/// Stops the run when `holds` is false: a wrong answer is a finding like a crash.
inline void require(bool holds, std::string_view what) {
  if (holds) return;
  std::fprintf(stderr, "==== wrong answer: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

inline std::string_view text_of(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

/// A folder of its own for this process: $DORVALE_FUZZ_SCRATCH when set (the fuzz script sets
/// it and removes it afterwards), else a new folder under /dev/shm or the temporary folder.
inline const std::filesystem::path& scratch_folder() {
  static const std::filesystem::path folder = [] {
    std::filesystem::path base;
    if (const char* given = std::getenv("DORVALE_FUZZ_SCRATCH"); given != nullptr && *given) {
      base = given;
    } else if (std::filesystem::is_directory("/dev/shm")) {
      base = "/dev/shm";
    } else {
      base = std::filesystem::temp_directory_path();
    }
    std::filesystem::create_directories(base);
    std::string pattern = (base / "dorvale-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    return std::filesystem::path(pattern);
  }();
  return folder;
}

/// Replaces the file at `path` with exactly `bytes`.
inline void put_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  require(out.good(), "the scratch file could not be written");
}

inline std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace dorvale::fuzz
