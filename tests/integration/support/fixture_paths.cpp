/*
 * Maps HTTP request targets to files under a fixture folder, and reads the query parameters the
 * fixture server reacts to. resolve_fixture_file strips the query and fragment, percent-decodes,
 * and rebuilds the path segment by segment while refusing "..". It then tries the file itself, the
 * folder's index.html and a ".html" sibling, in that order. content_type_for picks a type by
 * lowercased extension. query_value is a first-match scan that the two asks_for helpers compare
 * against fixed values.
 */
#include "integration/support/fixture_paths.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <system_error>
#include <utility>

namespace dorvale::test_support {

namespace {

std::optional<int> hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

std::optional<std::string> percent_decode(std::string_view text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      decoded.push_back(text[i]);
      continue;
    }
    // An escape needs two characters after the '%'. For "%4" at the end, i + 2 equals the size and
    // decoding fails.
    if (i + 2 >= text.size()) return std::nullopt;
    const auto high = hex_value(text[i + 1]);
    const auto low = hex_value(text[i + 2]);
    if (!high || !low) return std::nullopt;
    // For example "%2F" gives 2*16+15 = 47, the '/' character. Decoding happens before the split,
    // so an encoded slash also separates segments, and "%2e%2e" becomes ".." and is refused.
    decoded.push_back(static_cast<char>(*high * 16 + *low));
    i += 2;
  }
  // A decoded NUL is refused because it cannot be part of a filesystem path name.
  if (decoded.find('\0') != std::string::npos) return std::nullopt;
  return decoded;
}

bool is_file(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

std::string lowercase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

std::optional<std::filesystem::path> resolve_fixture_file(const std::filesystem::path& root,
                                                          std::string_view target) {
  // find_first_of gives npos when there is neither '?' nor '#', and substr(0, npos) then keeps the
  // whole target.
  const std::string_view path = target.substr(0, target.find_first_of("?#"));
  if (!path.starts_with('/')) return std::nullopt;
  const auto decoded = percent_decode(path);
  if (!decoded) return std::nullopt;

  std::filesystem::path relative;
  std::string_view rest = *decoded;
  while (!rest.empty()) {
    const auto slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    // Empty segments (from "//" or a trailing slash) and "." are dropped, so "/a//./b/" becomes
    // a/b.
    if (segment.empty() || segment == ".") continue;
    // A ".." anywhere refuses the target instead of resolving it, so no target can name anything
    // above root.
    if (segment == "..") return std::nullopt;
    relative /= std::string(segment);
  }

  const std::filesystem::path direct = root / relative;
  // An empty relative path (the target "/") skips the direct check, so root itself is never
  // returned; "/" can only be answered by root/index.html.
  if (!relative.empty() && is_file(direct)) return direct;
  if (const auto index = direct / "index.html"; is_file(index)) return index;
  if (!relative.empty()) {
    std::filesystem::path page = direct;
    // += appends to the last name rather than replacing an extension: "/docs/intro" tries
    // root/docs/intro.html, and "/v1.2" tries v1.2.html.
    page += ".html";
    if (is_file(page)) return page;
  }
  return std::nullopt;
}

std::string content_type_for(const std::filesystem::path& file) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 17> TYPES = {{
      {".html", "text/html; charset=utf-8"},
      {".htm", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".txt", "text/plain; charset=utf-8"},
      {".json", "application/json; charset=utf-8"},
      {".svg", "image/svg+xml; charset=utf-8"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".desktop", "application/x-desktop"},
  }};
  // Lowercased so ".PNG" matches ".png". A name without an extension gives "", which matches no
  // entry and falls through to application/octet-stream.
  const std::string extension = lowercase(file.extension().string());
  for (const auto& [known, type] : TYPES) {
    if (extension == known) return std::string(type);
  }
  return "application/octet-stream";
}

std::optional<std::string_view> query_value(std::string_view target, std::string_view name) {
  target = target.substr(0, target.find('#'));
  const auto question = target.find('?');
  if (question == std::string_view::npos) return std::nullopt;
  std::string_view query = target.substr(question + 1);
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view parameter = query.substr(0, amp);
    // The name must be followed at once by '='. With name "status", "status=204" matches but
    // "statusx=1" and a bare "status" do not. The value comes back undecoded.
    if (parameter.size() > name.size() && parameter.starts_with(name) &&
        parameter[name.size()] == '=') {
      return parameter.substr(name.size() + 1);
    }
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
  }
  return std::nullopt;
}

bool asks_for_attachment(std::string_view target) {
  // An empty optional compares unequal to the string, so a target without the parameter gives
  // false.
  return query_value(target, "disposition") == "attachment";
}

bool asks_for_own_scripts_only(std::string_view target) {
  return query_value(target, "csp") == "script-self";
}

}  // namespace dorvale::test_support
