// Decodes the first image of an .ico file into 8-bit RGBA and writes it as a C++ source file
// (the default window icon).
//
// usage: dorvale_icon_rgba <icon.ico> <output .cpp>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::uint32_t read_le(const std::string& data, std::size_t at, int bytes) {
  std::uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) {
    value = (value << 8) | static_cast<unsigned char>(data[at + static_cast<std::size_t>(i)]);
  }
  return value;
}

void put_le(std::string& data, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) data.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <icon.ico> <output .cpp>\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string ico{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (ico.size() < 22 || read_le(ico, 2, 2) != 1 || read_le(ico, 4, 2) < 1) {
    std::fprintf(stderr, "%s is not an icon file\n", argv[1]);
    return 1;
  }
  // Rebuild a one-image icon file from the first directory entry, then decode it.
  const std::uint32_t size = read_le(ico, 6 + 8, 4);
  const std::uint32_t offset = read_le(ico, 6 + 12, 4);
  if (static_cast<std::size_t>(offset) + size > ico.size()) return 1;
  std::string single;
  put_le(single, 0, 2);
  put_le(single, 1, 2);
  put_le(single, 1, 2);
  single.append(ico, 6, 8);
  put_le(single, size, 4);
  put_le(single, 22, 4);
  single.append(ico, offset, size);

  GError* error = nullptr;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  const bool written =
      gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(single.data()),
                              single.size(), &error) &&
      gdk_pixbuf_loader_close(loader, &error);
  GdkPixbuf* pixbuf = written ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  if (!pixbuf) {
    std::fprintf(stderr, "cannot decode the first icon image: %s\n",
                 error ? error->message : "unknown error");
    if (error) g_error_free(error);
    g_object_unref(loader);
    return 1;
  }
  GdkPixbuf* rgba = gdk_pixbuf_get_has_alpha(pixbuf) ? g_object_ref(pixbuf)
                                                     : gdk_pixbuf_add_alpha(pixbuf, FALSE, 0, 0, 0);
  const int width = gdk_pixbuf_get_width(rgba);
  const int height = gdk_pixbuf_get_height(rgba);
  const int stride = gdk_pixbuf_get_rowstride(rgba);
  const guchar* pixels = gdk_pixbuf_read_pixels(rgba);

  std::ostringstream code;
  code << "// Generated at build time from the first image of icons/icon.ico. Do not edit.\n"
       << "#include <cstdint>\n#include <vector>\n\nnamespace dorvale {\n\n"
       << "int default_icon_width() { return " << width << "; }\n"
       << "int default_icon_height() { return " << height << "; }\n"
       << "std::vector<std::uint8_t> default_icon_rgba() {\n  return {";
  for (int y = 0; y < height; ++y) {
    code << "\n     ";
    for (int x = 0; x < width * 4; ++x) {
      code << " " << static_cast<unsigned>(pixels[y * stride + x]) << ",";
    }
  }
  code << "\n  };\n}\n\n}  // namespace dorvale\n";
  g_object_unref(rgba);
  g_object_unref(loader);

  std::ofstream out(argv[2], std::ios::binary);
  out << code.str();
  return out ? 0 : 1;
}
