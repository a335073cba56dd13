#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace dorvale {

/// A semantic version: MAJOR.MINOR.PATCH with optional pre-release and build identifiers.
struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre_release;  // without the leading "-"
  std::string build;        // without the leading "+"
};

/// Reads a version such as "1.1.0" or "2.0.0-rc.1+build.5"; the error tells what is wrong.
platform::Result<SemanticVersion> parse_semantic_version(std::string_view text);

}  // namespace dorvale
