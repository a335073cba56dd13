#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.hpp"

namespace dorvale::platform {

/// A semantic version "MAJOR.MINOR.PATCH[-PRE.RELEASE][+BUILD]".
struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre_release;  // dot-separated identifiers; empty for a release
  std::string build;                     // ignored when versions are compared

  /// Precedence: the numbers in order; then a pre-release sorts before its release, and two
  /// pre-releases compare identifier by identifier (numbers numerically and below words,
  /// words in ASCII order, a shorter list first when all shared identifiers are equal).
  friend std::strong_ordering operator<=>(const SemanticVersion& a, const SemanticVersion& b);
  friend bool operator==(const SemanticVersion& a, const SemanticVersion& b) {
    return (a <=> b) == 0;
  }
};

/// Parses a version; numbers must fit 64 bits and carry no leading zeros.
Result<SemanticVersion> parse_semantic_version(std::string_view text);

}  // namespace dorvale::platform
