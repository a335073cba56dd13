/*
 * Turns the text of an update manifest into an `UpdateManifest` for one platform key. The text is
 * parsed with a nesting limit and must be a JSON object. From it the code reads a required
 * `version`, which must also parse as a semantic version, the optional `notes` and `pub_date`, and
 * then only the `platforms` entry named by the caller, which must hold `url` and `signature`.
 * Reading stops at the first problem, which comes back as an `Error`.
 */
#include "platform/plugins/update_manifest.hpp"

#include <cstddef>
#include <optional>

#include "platform/json.hpp"
#include "platform/json_reader.hpp"
#include "platform/json_scanner.hpp"

namespace dorvale::platform::plugins {
namespace {

// Every error built here starts with "invalid update manifest: ", so callers can tell a bad
// manifest apart from other failures.
Error invalid(const std::string& what) { return Error{"invalid update manifest: " + what}; }

/// How deep the manifest's arrays and objects may nest. Its own members are three levels deep;
/// deeper text is refused unbuilt, since building and copying a value recurse once per level.
constexpr std::size_t kMaxDepth = 32;

// `where` is the dotted path of the enclosing object, empty at the root. For the platform entry it
// is "platforms.linux-x86_64.", so a missing url is reported as that path followed by "url".
Result<std::string> required_string(const Json& object, const std::string& key,
                                    const std::string& where) {
  const auto it = object.find(key);
  if (it == object.end()) return invalid(json_reader::missing_field(where + key));
  auto text = json_reader::read_string(*it);
  if (!text) return invalid("`" + where + key + "`: " + text.error().text);
  return std::move(text).value();
}

// A missing key and an explicit null give the same empty optional. Any other value that is not a
// string is an error.
Result<std::optional<std::string>> optional_string(const Json& object, const std::string& key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::optional<std::string>();
  auto text = json_reader::read_string(*it);
  if (!text) return invalid("`" + key + "`: " + text.error().text);
  return std::optional<std::string>(std::move(text).value());
}

}  // namespace

Result<UpdateManifest> parse_update_manifest(std::string_view text, std::string_view platform) {
  // Any parse failure, including nesting deeper than `kMaxDepth`, collapses into the same "not
  // JSON" message. The reader's detail is not passed on.
  const auto read = parse_json_value(text, kMaxDepth);
  if (!read) return invalid("not JSON");
  const Json& root = *read;
  if (!root.is_object()) return invalid(json_reader::invalid_type(root, "a map"));

  UpdateManifest manifest;
  auto version = required_string(root, "version", "");
  if (!version) return version.error();
  manifest.version = std::move(version).value();
  // The text is kept as written for display, and the parsed form is kept for comparisons. A
  // version string that fails to parse rejects the whole manifest.
  auto parsed = parse_semantic_version(manifest.version);
  if (!parsed) return invalid("`version`: " + parsed.error().text);
  manifest.parsed_version = std::move(parsed).value();

  auto notes = optional_string(root, "notes");
  if (!notes) return notes.error();
  manifest.notes = std::move(notes).value();
  auto pub_date = optional_string(root, "pub_date");
  if (!pub_date) return pub_date.error();
  manifest.pub_date = std::move(pub_date).value();

  const auto platforms = root.find("platforms");
  if (platforms == root.end()) return invalid(json_reader::missing_field("platforms"));
  if (!platforms->is_object()) {
    return invalid("`platforms`: " + json_reader::invalid_type(*platforms, "a map"));
  }
  // Only the requested platform's entry is looked up, so malformed entries for other platforms are
  // never examined.
  const auto entry = platforms->find(std::string(platform));
  if (entry == platforms->end()) {
    // This message has no "invalid update manifest" prefix, because the manifest itself may be
    // well formed and simply have no download for this platform.
    return Error{"the update manifest offers no download for the platform \"" +
                 std::string(platform) + "\""};
  }
  const std::string where = "platforms." + std::string(platform) + ".";
  if (!entry->is_object()) {
    return invalid("`platforms." + std::string(platform) +
                   "`: " + json_reader::invalid_type(*entry, "a map"));
  }
  auto url = required_string(*entry, "url", where);
  if (!url) return url.error();
  manifest.url = std::move(url).value();
  auto signature = required_string(*entry, "signature", where);
  if (!signature) return signature.error();
  manifest.signature = std::move(signature).value();
  return manifest;
}

}  // namespace dorvale::platform::plugins
