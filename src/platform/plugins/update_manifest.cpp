#include "platform/plugins/update_manifest.hpp"

#include <optional>

#include "platform/json.hpp"
#include "platform/json_reader.hpp"

namespace dorvale::platform::plugins {
namespace {

Error invalid(const std::string& what) { return Error{"invalid update manifest: " + what}; }

/// How deep the manifest's arrays and objects may nest. Its own members are three levels deep;
/// the bound keeps any value from being built (and copied, which recurses) at a depth that
/// could exhaust the stack.
constexpr int kMaxDepth = 32;

/// The manifest text's JSON value; nothing when the text is not JSON, and `too_deep` set when
/// it nests deeper than `kMaxDepth`, whose deeper values are then skipped unbuilt.
std::optional<Json> parse_bounded(std::string_view text, bool& too_deep) {
  too_deep = false;
  const Json::parser_callback_t bound_depth = [&too_deep](int depth, Json::parse_event_t event,
                                                          Json&) {
    const bool opens =
        event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
    if (opens && depth >= kMaxDepth) {
      too_deep = true;
      return false;
    }
    return true;
  };
  Json root = Json::parse(text, bound_depth, /*allow_exceptions=*/false);
  if (root.is_discarded()) return std::nullopt;
  return root;
}

Result<std::string> required_string(const Json& object, const std::string& key,
                                    const std::string& where) {
  const auto it = object.find(key);
  if (it == object.end()) return invalid(json_reader::missing_field(where + key));
  auto text = json_reader::read_string(*it);
  if (!text) return invalid("`" + where + key + "`: " + text.error().text);
  return std::move(text).value();
}

Result<std::optional<std::string>> optional_string(const Json& object, const std::string& key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::optional<std::string>();
  auto text = json_reader::read_string(*it);
  if (!text) return invalid("`" + key + "`: " + text.error().text);
  return std::optional<std::string>(std::move(text).value());
}

}  // namespace

Result<UpdateManifest> parse_update_manifest(std::string_view text, std::string_view platform) {
  bool too_deep = false;
  const auto read = parse_bounded(text, too_deep);
  if (!read) return invalid("not JSON");
  if (too_deep) return invalid("nested too deeply");
  const Json& root = *read;
  if (!root.is_object()) return invalid(json_reader::invalid_type(root, "a map"));

  UpdateManifest manifest;
  auto version = required_string(root, "version", "");
  if (!version) return version.error();
  manifest.version = std::move(version).value();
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
  const auto entry = platforms->find(std::string(platform));
  if (entry == platforms->end()) {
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
