// Compresses every file of the front end's output folder with Brotli and writes a C++ source
// file that holds them as byte arrays, keyed by "/" + the path inside the folder, together
// with the SHA-256 source hash of each script ("'sha256-<base64>'").
//
// usage: dorvale_embed_assets <dist folder> <output .cpp>

#include <brotli/encode.h>
#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<unsigned char> compress(const std::string& data) {
  std::vector<unsigned char> out(BrotliEncoderMaxCompressedSize(data.size()) + 64);
  size_t size = out.size();
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                             data.size(), reinterpret_cast<const uint8_t*>(data.data()), &size,
                             out.data())) {
    std::fprintf(stderr, "brotli compression failed\n");
    std::exit(1);
  }
  out.resize(size);
  return out;
}

std::string script_hash(const std::string& data) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(data.data()), data.size());
  char b64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(b64, sizeof b64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return "'sha256-" + std::string(b64) + "'";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <dist folder> <output .cpp>\n", argv[0]);
    return 2;
  }
  if (sodium_init() < 0) return 1;
  const fs::path dist = argv[1];
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(dist)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    std::fprintf(stderr, "no files in %s\n", argv[1]);
    return 1;
  }

  std::ostringstream code;
  code << "// Generated at build time from the front end's output folder. Do not edit.\n"
       << "#include <cstdint>\n#include <string>\n#include <vector>\n\n"
       << "#include \"platform/assets.hpp\"\n\nnamespace {\n";
  std::vector<std::string> keys;
  std::vector<std::string> hashes;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string data = read_file(files[i]);
    const auto packed = compress(data);
    keys.push_back("/" + fs::relative(files[i], dist).generic_string());
    if (files[i].extension() == ".js") hashes.push_back(script_hash(data));
    code << "const std::uint8_t kAsset" << i << "[] = {";
    for (std::size_t b = 0; b < packed.size(); ++b) {
      if (b % 24 == 0) code << "\n";
      code << static_cast<unsigned>(packed[b]) << ",";
    }
    code << "};\n";
  }
  code << "}  // namespace\n\nnamespace dorvale {\n\n"
       << "std::vector<platform::EmbeddedAsset> embedded_assets() {\n  return {\n";
  for (std::size_t i = 0; i < files.size(); ++i) {
    code << "      {\"" << keys[i] << "\", {kAsset" << i << ", sizeof kAsset" << i << "}},\n";
  }
  code << "  };\n}\n\nstd::vector<std::string> embedded_script_hashes() {\n  return {\n";
  for (const auto& hash : hashes) code << "      \"" << hash << "\",\n";
  code << "  };\n}\n\n}  // namespace dorvale\n";

  const fs::path output = argv[2];
  const std::string text = code.str();
  if (fs::exists(output) && read_file(output) == text) return 0;  // keep the timestamp
  std::ofstream out(output, std::ios::binary);
  out << text;
  return out ? 0 : 1;
}
