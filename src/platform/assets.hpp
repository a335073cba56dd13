#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dorvale::platform {

/// One embedded file: its key ("/index.html") and its Brotli-compressed bytes.
struct EmbeddedAsset {
  std::string_view key;
  std::span<const std::uint8_t> compressed;
};

/// The front end's built files, compiled in and decompressed on request.
class AssetProvider {
 public:
  AssetProvider(std::vector<EmbeddedAsset> assets, std::vector<std::string> script_hashes);

  /// The decompressed bytes of a key, or none when there is no such key (or it is corrupt).
  std::optional<std::string> get(std::string_view key) const;
  std::vector<std::string> keys() const;
  const std::vector<std::string>& script_hashes() const { return script_hashes_; }

  /// MIME type by the key's extension.
  static std::string mime_type(std::string_view key);

 private:
  std::vector<EmbeddedAsset> assets_;
  std::vector<std::string> script_hashes_;
};

}  // namespace dorvale::platform
