/*
 * Holds the front end's files as compressed spans and decompresses one on each get, with no
 * caching. A second call decompresses again. Lookup is a linear search by exact key. A corrupt or
 * truncated stream, or bytes after its end, answer nothing, just like a missing key. mime_type
 * maps the final extension of a key case-insensitively against a fixed table.
 */
#include "platform/assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

namespace dorvale::platform {
namespace {

// Destroys the decoder on every return path of decompress.
struct DecoderDestroy {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};
using DecoderPtr = std::unique_ptr<BrotliDecoderState, DecoderDestroy>;

/// Decompresses a whole Brotli stream; none when it is corrupt or truncated.
std::optional<std::string> decompress(std::span<const std::uint8_t> compressed) {
  // Null allocators make Brotli use its default allocation.
  const DecoderPtr decoder(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) return std::nullopt;

  std::string out;
  // Compressed front-end text is typically a quarter of its plain size.
  out.reserve(std::max<std::size_t>(compressed.size() * 4, 4096));
  // Output is decoded into this 64 KiB buffer repeatedly, and each pass is appended to out.
  std::array<std::uint8_t, 64 * 1024> chunk{};

  std::size_t available_in = compressed.size();
  const std::uint8_t* next_in = compressed.data();
  for (;;) {
    std::size_t available_out = chunk.size();
    std::uint8_t* next_out = chunk.data();
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(
        decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    // Appended before the result is examined, since even the final, successful pass writes output.
    // If 1,000 of 65,536 bytes are left free, 64,536 are appended.
    out.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - available_out);
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        // Bytes after the end of the stream mean the asset is not what was embedded.
        if (available_in != 0) return std::nullopt;
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        // The chunk is full but the stream is not finished, so another pass decodes into a fresh
        // chunk.
        continue;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:  // the whole input was given: truncated
      case BROTLI_DECODER_RESULT_ERROR:
        return std::nullopt;
    }
    // Reached only for a result value outside the four handled ones.
    return std::nullopt;
  }
}

// Takes the text after the last dot of the last path segment. "/assets/app.min.js" gives "js".
// "/dir.v2/file" gives nothing, because the dot lies before the slash. A name whose only dot leads
// it, such as "/.env", also gives nothing.
std::string_view extension_of(std::string_view key) {
  const auto slash = key.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? key : key.substr(slash + 1);
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return name.substr(dot + 1);
}

// ASCII-only folding: "PNG" equals "png". Sizes are compared first, so std::equal never reads past
// b.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) {
             return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
           };
           return lower(x) == lower(y);
         });
}

}  // namespace

AssetProvider::AssetProvider(std::vector<EmbeddedAsset> assets,
                             std::vector<std::string> script_hashes)
    : assets_(std::move(assets)), script_hashes_(std::move(script_hashes)) {}

std::optional<std::string> AssetProvider::get(std::string_view key) const {
  // With duplicate keys, the first one in embedding order wins.
  const auto found = std::find_if(assets_.begin(), assets_.end(),
                                  [&](const EmbeddedAsset& asset) { return asset.key == key; });
  if (found == assets_.end()) return std::nullopt;
  return decompress(found->compressed);
}

std::vector<std::string> AssetProvider::keys() const {
  std::vector<std::string> keys;
  keys.reserve(assets_.size());
  for (const auto& asset : assets_) keys.emplace_back(asset.key);
  return keys;
}

std::string AssetProvider::mime_type(std::string_view key) {
  struct Entry {
    std::string_view extension;
    std::string_view type;
  };
  static constexpr std::array<Entry, 19> kTypes{{
      {"html", "text/html"},        {"htm", "text/html"},    {"js", "text/javascript"},
      {"mjs", "text/javascript"},   {"css", "text/css"},     {"json", "application/json"},
      {"map", "application/json"},  {"png", "image/png"},    {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},       {"gif", "image/gif"},    {"webp", "image/webp"},
      {"svg", "image/svg+xml"},     {"ico", "image/x-icon"}, {"woff", "font/woff"},
      {"woff2", "font/woff2"},      {"ttf", "font/ttf"},     {"txt", "text/plain"},
      {"wasm", "application/wasm"},
  }};
  const std::string_view extension = extension_of(key);
  for (const auto& entry : kTypes) {
    // No entry is empty, so a key without an extension matches none and falls through.
    if (equals_ignoring_case(entry.extension, extension)) return std::string(entry.type);
  }
  return "application/octet-stream";
}

}  // namespace dorvale::platform
