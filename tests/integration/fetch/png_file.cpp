/*
 * Reads a file whole and checks that it is a complete PNG picture. read_file_bytes loads the raw
 * bytes; read_png_file checks the signature, feeds every byte to a PNG-typed GdkPixbuf loader and
 * closes it to learn whether decoding finished, then returns the bytes with the decoded width and
 * height.
 */
#include "integration/fetch/png_file.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <fstream>
#include <sstream>

#include "integration/support/gobject_ptr.hpp"

namespace dorvale::test_support {

platform::Result<std::string> read_file_bytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return platform::Error{"cannot open " + path.string()};
  std::ostringstream bytes;
  bytes << file.rdbuf();
  // Only badbit on the input stream counts as a read failure.
  if (file.bad()) return platform::Error{"cannot read " + path.string()};
  return std::move(bytes).str();
}

platform::Result<PngPicture> read_png_file(const std::filesystem::path& path) {
  auto bytes = read_file_bytes(path);
  if (!bytes) return bytes.error();
  if (!bytes->starts_with(PNG_SIGNATURE)) {
    return platform::Error{path.string() + " does not begin with the PNG signature"};
  }
  const auto loader = adopt(gdk_pixbuf_loader_new_with_type("png", nullptr));
  GError* raw_error = nullptr;
  const bool written = gdk_pixbuf_loader_write(
      loader.get(), reinterpret_cast<const guchar*>(bytes->data()), bytes->size(), &raw_error);
  // The loader is closed in every case; only the first failure is kept.
  const bool closed = gdk_pixbuf_loader_close(loader.get(), written ? &raw_error : nullptr);
  // Closing is what reports a truncated file that write accepted, so both calls must succeed for a
  // whole image.
  const bool decoded = written && closed;
  const GErrorPtr error(raw_error);
  if (!decoded) {
    return platform::Error{
        path.string() + " is no whole PNG image: " + (error ? error->message : "unknown failure")};
  }
  // The pixbuf belongs to the loader, so only its size is read here.
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
  return PngPicture{std::move(bytes).value(), gdk_pixbuf_get_width(pixbuf),
                    gdk_pixbuf_get_height(pixbuf)};
}

}  // namespace dorvale::test_support
