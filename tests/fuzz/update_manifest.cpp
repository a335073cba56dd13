// The update manifest reader. Whatever the text, it answers: a manifest whose fields are the
// strings the JSON holds (optional texts absent or null read as none), and which, written back
// as a manifest, reads as itself; or one of the reader's own error texts.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json.hpp"
#include "platform/plugins/update_manifest.hpp"
#include "tests/fuzz/fuzz_support.hpp"

namespace {

using dorvale::fuzz::require;
using dorvale::platform::Json;
namespace plugins = dorvale::platform::plugins;

// The one platform key used both to read the fuzzed text and to write the manifest back, so the
// round trip looks up the same entry.
constexpr std::string_view PLATFORM = plugins::kUpdatePlatform;

// A missing key and a JSON null both give none; any other value is taken as its string, matching
// how the reader fills the optional texts.
std::optional<std::string> optional_text(const Json& root, const char* key) {
  if (!root.contains(key) || root[key].is_null()) return std::nullopt;
  return root[key].get<std::string>();
}

// Notes are left out when none while pub_date is written as null when none, so the round trip
// covers both forms of absence the reader treats alike.
Json written_back(const plugins::UpdateManifest& manifest) {
  Json root = Json::object();
  root["version"] = manifest.version;
  if (manifest.notes) root["notes"] = *manifest.notes;
  root["pub_date"] = manifest.pub_date ? Json(*manifest.pub_date) : Json();
  // Indexing a non-const object creates "platforms" and the platform entry as nested objects.
  root["platforms"][std::string(PLATFORM)] = {{"url", manifest.url},
                                              {"signature", manifest.signature}};
  return root;
}

// Compares all five fields; two absent optional texts count as equal.
bool same(const plugins::UpdateManifest& a, const plugins::UpdateManifest& b) {
  return a.version == b.version && a.notes == b.notes && a.pub_date == b.pub_date &&
         a.url == b.url && a.signature == b.signature;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto text = dorvale::fuzz::text_of(data, size);
  const auto manifest = plugins::parse_update_manifest(text, PLATFORM);
  if (!manifest) {
    const auto& error = manifest.error().text;
    require(error.starts_with("invalid update manifest: ") ||
                error == "the update manifest offers no download for the platform \"" +
                             std::string(PLATFORM) + "\"",
            "an error text that is not the reader's own");
    return 0;
  }

  // A text that is not JSON parses to a discarded value, which is not an object, so the require
  // below fails for it.
  const Json root = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  require(root.is_object(), "a manifest was read from text that is not a JSON object");
  const Json& entry = root["platforms"][std::string(PLATFORM)];
  // Comparing a JSON value with a string is true only when it holds that same string.
  require(root["version"] == manifest->version && entry["url"] == manifest->url &&
              entry["signature"] == manifest->signature,
          "the manifest's fields are not the JSON's strings");
  require(optional_text(root, "notes") == manifest->notes &&
              optional_text(root, "pub_date") == manifest->pub_date,
          "the optional texts are not the JSON's");

  const auto again = plugins::parse_update_manifest(written_back(*manifest).dump(), PLATFORM);
  require(again.ok() && same(*again, *manifest), "the manifest written back reads differently");
  return 0;
}
