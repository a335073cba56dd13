/*
 * Parses version strings of the form MAJOR.MINOR.PATCH with optional pre-release and build parts,
 * and orders the results. Parsing cuts off the build at the first '+', then the pre-release at the
 * first remaining '-', and only then splits what is left into exactly three numbers. The
 * anonymous-namespace helpers check each part. Comparison walks major, minor and patch, then the
 * pre-release identifiers, and never reads the build text.
 */
#include "platform/semantic_version.hpp"

#include <algorithm>
#include <charconv>
#include <optional>

namespace dorvale::platform {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_identifier_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

bool all_digits(std::string_view text) { return std::all_of(text.begin(), text.end(), is_digit); }

/// A numeric part: digits only, no leading zero, fits 64 bits.
std::optional<std::uint64_t> parse_number(std::string_view text) {
  if (text.empty() || !all_digits(text)) return std::nullopt;
  // A leading zero is refused only when more digits follow: "0" passes, "01" yields nothing.
  if (text.size() > 1 && text.front() == '0') return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars reports out of range once the digits exceed 64 bits, for example twenty nines, and
  // that also yields nothing.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Empty pieces are kept: "1..2" gives "1", "", "2", and an empty text gives one empty piece.
// Callers can therefore see and reject empty identifiers.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const auto at = text.find(separator, start);
    // When no separator is left, at is npos and substr(start, npos) takes the rest of the text.
    parts.push_back(text.substr(start, at == std::string_view::npos ? at : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

// The flag is true for pre-release identifiers and false for build ones, so "+001" is accepted
// while "-01" is refused.
bool valid_identifiers(std::string_view text, bool numeric_without_leading_zero) {
  for (const auto identifier : split(text, '.')) {
    if (identifier.empty()) return false;
    if (!std::all_of(identifier.begin(), identifier.end(), is_identifier_char)) return false;
    if (numeric_without_leading_zero && all_digits(identifier) && identifier.size() > 1 &&
        identifier.front() == '0') {
      return false;
    }
  }
  return true;
}

// Digit-only identifiers rank below any identifier with a letter or hyphen. For "9" against "10",
// the sizes 1 and 2 decide, so "9" is less where a plain string compare would put "10" first.
std::strong_ordering compare_identifiers(const std::string& a, const std::string& b) {
  const bool a_numeric = all_digits(a);
  const bool b_numeric = all_digits(b);
  if (a_numeric && b_numeric) {
    // Without leading zeros, a longer number is the larger one.
    if (a.size() != b.size()) return a.size() <=> b.size();
    return a.compare(b) <=> 0;
  }
  if (a_numeric != b_numeric)
    return a_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
  return a.compare(b) <=> 0;
}

}  // namespace

std::strong_ordering operator<=>(const SemanticVersion& a, const SemanticVersion& b) {
  if (const auto order = a.major <=> b.major; order != 0) return order;
  if (const auto order = a.minor <=> b.minor; order != 0) return order;
  if (const auto order = a.patch <=> b.patch; order != 0) return order;
  if (a.pre_release.empty() != b.pre_release.empty()) {
    // A release ranks above every pre-release of the same numbers.
    return a.pre_release.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  }
  // With equal shared identifiers the longer list ranks higher: "alpha.1" is above "alpha".
  const auto shared = std::min(a.pre_release.size(), b.pre_release.size());
  for (std::size_t i = 0; i < shared; ++i) {
    if (const auto order = compare_identifiers(a.pre_release[i], b.pre_release[i]); order != 0) {
      return order;
    }
  }
  return a.pre_release.size() <=> b.pre_release.size();
}

Result<SemanticVersion> parse_semantic_version(std::string_view text) {
  const Error invalid{"\"" + std::string(text) + "\" is not a semantic version"};
  std::string_view rest = text;

  SemanticVersion version;
  // Everything after the first '+' must be build identifiers, and '+' is not an identifier
  // character, so "1.0.0+a+b" fails.
  if (const auto plus = rest.find('+'); plus != std::string_view::npos) {
    const auto build = rest.substr(plus + 1);
    if (!valid_identifiers(build, false)) return invalid;
    version.build = std::string(build);
    rest = rest.substr(0, plus);
  }
  // The build is already cut off here, so a '-' inside it cannot start a pre-release. Later
  // hyphens stay inside identifiers: "1.0.0-rc-1" gives the single identifier "rc-1".
  if (const auto dash = rest.find('-'); dash != std::string_view::npos) {
    const auto pre_release = rest.substr(dash + 1);
    if (!valid_identifiers(pre_release, true)) return invalid;
    for (const auto identifier : split(pre_release, '.')) {
      version.pre_release.emplace_back(identifier);
    }
    rest = rest.substr(0, dash);
  }

  const auto numbers = split(rest, '.');
  if (numbers.size() != 3) return invalid;
  const auto major = parse_number(numbers[0]);
  const auto minor = parse_number(numbers[1]);
  const auto patch = parse_number(numbers[2]);
  if (!major || !minor || !patch) return invalid;
  version.major = *major;
  version.minor = *minor;
  version.patch = *patch;
  return version;
}

}  // namespace dorvale::platform
