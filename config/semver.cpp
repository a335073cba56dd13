/*
 * Parses semantic version text of the form MAJOR.MINOR.PATCH, optionally followed by a pre-release
 * and build part. `parse_semantic_version` cuts the build part at the first plus, then the
 * pre-release at the first minus of what remains, and checks each with `check_identifiers`.
 * Finally it requires exactly three dot-separated core numbers, read by `read_number`. Each helper
 * returns a reason text at the first fault it finds.
 */
#include "config/semver.hpp"

#include <charconv>
#include <vector>

namespace dorvale {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_identifier_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// Keeps empty pieces: "1..2" gives "1", "", "2", and empty text gives one empty piece, so callers
// can reject empty identifiers and count core numbers exactly.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const auto at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string_view::npos ? at : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

bool all_digits(std::string_view text) {
  for (const char c : text) {
    if (!is_digit(c)) return false;
  }
  return true;
}

// Emptiness, non-digits and leading zeros are rejected first, so from_chars can only fail here by
// overflow above 2^64 - 1.
platform::Result<std::uint64_t> read_number(std::string_view text, std::string_view what) {
  if (text.empty()) return platform::Error{"empty " + std::string(what) + " number"};
  if (!all_digits(text)) {
    return platform::Error{"unexpected character in " + std::string(what) + " number"};
  }
  if (text.size() > 1 && text.front() == '0') {
    return platform::Error{"leading zero in " + std::string(what) + " number"};
  }
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) {
    return platform::Error{std::string(what) + " number is too large"};
  }
  return value;
}

platform::Result<void> check_identifiers(std::string_view text, std::string_view what,
                                         bool numeric_without_leading_zero) {
  for (const auto identifier : split(text, '.')) {
    if (identifier.empty()) return platform::Error{"empty " + std::string(what) + " identifier"};
    for (const char c : identifier) {
      if (!is_identifier_char(c)) {
        return platform::Error{"unexpected character in " + std::string(what) + " identifier"};
      }
    }
    // Only purely numeric identifiers must avoid a leading zero: "01" fails in a pre-release,
    // while "0a" passes.
    if (numeric_without_leading_zero && all_digits(identifier) && identifier.size() > 1 &&
        identifier.front() == '0') {
      return platform::Error{"leading zero in " + std::string(what) + " identifier"};
    }
  }
  return platform::success();
}

}  // namespace

platform::Result<SemanticVersion> parse_semantic_version(std::string_view text) {
  SemanticVersion version;
  std::string_view core = text;
  if (const auto plus = core.find('+'); plus != std::string_view::npos) {
    version.build = std::string(core.substr(plus + 1));
    core = core.substr(0, plus);
    // Build metadata may keep leading zeros, so "+001" is accepted.
    if (auto checked = check_identifiers(version.build, "build metadata", false); !checked) {
      return checked.error();
    }
  }
  // Searched only after the build part is cut off, so a minus inside build metadata is not taken;
  // later minuses stay in the pre-release, as in "1.0.0-x-y".
  if (const auto minus = core.find('-'); minus != std::string_view::npos) {
    version.pre_release = std::string(core.substr(minus + 1));
    core = core.substr(0, minus);
    if (auto checked = check_identifiers(version.pre_release, "pre-release", true); !checked) {
      return checked.error();
    }
  }
  const auto numbers = split(core, '.');
  if (numbers.size() != 3) {
    return platform::Error{"expected major.minor.patch, found " + std::to_string(numbers.size()) +
                           " number(s)"};
  }
  auto major = read_number(numbers[0], "major");
  if (!major) return major.error();
  auto minor = read_number(numbers[1], "minor");
  if (!minor) return minor.error();
  auto patch = read_number(numbers[2], "patch");
  if (!patch) return patch.error();
  version.major = *major;
  version.minor = *minor;
  version.patch = *patch;
  return version;
}

}  // namespace dorvale
