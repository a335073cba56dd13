#pragma once

#include <filesystem>
#include <string_view>

#include "platform/result.hpp"

namespace dorvale::test_support {

/// A fresh folder under the system's temporary folder, removed with everything in it when
/// its owner goes.
class TempDir {
 public:
  /// Creates "<tmp>/<prefix>XXXXXX".
  static platform::Result<TempDir> create(std::string_view prefix = "dorvale-test-");

  TempDir(TempDir&& other) noexcept;
  TempDir& operator=(TempDir&& other) noexcept;
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();

  const std::filesystem::path& path() const { return path_; }

 private:
  explicit TempDir(std::filesystem::path path) : path_(std::move(path)) {}
  void remove();

  std::filesystem::path path_;
};

}  // namespace dorvale::test_support
