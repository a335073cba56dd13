/*
 * Tests the pieces that serve a DevTools screenshot request. check_screenshot_request accepts only
 * Page.captureScreenshot whose parameters are exactly a png format. encode_png writes a cairo
 * image surface as PNG bytes, and base64_encode renders bytes in the standard alphabet with
 * padding. screenshot_result_json wraps that Base64 in a one-member object under data.
 */
#include "platform/webkit/screenshot_encoding.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/json.hpp"
#include "platform/gobject_ptr.hpp"

namespace dorvale::platform::webkit {
namespace {

TEST(ScreenshotRequestTest, OnlyThePngCaptureIsServed) {
  // Whitespace inside the parameters is accepted, so they are read as JSON rather than compared as
  // text, yet an extra member, another format, a non-object or empty text is refused.
  EXPECT_TRUE(check_screenshot_request("Page.captureScreenshot", R"({"format":"png"})"));
  EXPECT_TRUE(check_screenshot_request("Page.captureScreenshot", R"( { "format" : "png" } )"));
  struct Case {
    std::string method;
    std::string params;
    std::string error;
  };
  // Method names match case-sensitively, and each refusal quotes the method or the parameters as
  // given, even when they are empty.
  const std::vector<Case> cases = {
      {"Page.printToPDF", R"({"format":"png"})", "unsupported DevTools method: Page.printToPDF"},
      {"page.captureScreenshot", R"({"format":"png"})",
       "unsupported DevTools method: page.captureScreenshot"},
      {"Page.captureScreenshot", R"({"format":"webp"})",
       R"(unsupported parameters for Page.captureScreenshot: {"format":"webp"})"},
      {"Page.captureScreenshot", R"({"format":"png","clip":{}})",
       R"(unsupported parameters for Page.captureScreenshot: {"format":"png","clip":{}})"},
      {"Page.captureScreenshot", "[]", "unsupported parameters for Page.captureScreenshot: []"},
      {"Page.captureScreenshot", "", "unsupported parameters for Page.captureScreenshot: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method + " " + c.params);
    const auto checked = check_screenshot_request(c.method, c.params);
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error().text, c.error);
  }
}

TEST(Base64Test, StandardAlphabetWithPadding) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"\xfb\xff", "+/8="}};
  for (const auto& c : cases) EXPECT_EQ(base64_encode(c.bytes), c.text);
}

// A cairo read callback over a string_view: it copies length bytes from the front and drops them,
// and fails the read when fewer remain, so a truncated PNG fails to decode.
cairo_status_t read_from(void* closure, unsigned char* data, unsigned int length) {
  auto& rest = *static_cast<std::string_view*>(closure);
  if (rest.size() < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, rest.data(), length);
  rest.remove_prefix(length);
  return CAIRO_STATUS_SUCCESS;
}

TEST(PngEncodingTest, SnapshotBecomesThePngOfItsPixels) {
  // A 4 by 3 surface is painted red, and then its right half, columns 2 and 3, is filled blue.
  const CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 3));
  const CairoPtr cr(cairo_create(surface.get()));
  cairo_set_source_rgb(cr.get(), 1, 0, 0);
  cairo_paint(cr.get());
  cairo_set_source_rgb(cr.get(), 0, 0, 1);
  cairo_rectangle(cr.get(), 2, 0, 2, 3);
  cairo_fill(cr.get());
  cairo_surface_flush(surface.get());

  const auto png = encode_png(surface.get());
  ASSERT_TRUE(png) << png.error().text;
  ASSERT_GE(png->size(), 8u);
  // The first eight bytes must be the PNG signature.
  EXPECT_EQ(png->substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));

  std::string_view rest = *png;
  const CairoSurfacePtr decoded(cairo_image_surface_create_from_png_stream(&read_from, &rest));
  ASSERT_EQ(cairo_surface_status(decoded.get()), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(decoded.get()), 4);
  EXPECT_EQ(cairo_image_surface_get_height(decoded.get()), 3);
  const auto* data = cairo_image_surface_get_data(decoded.get());
  std::uint32_t left = 0;
  std::uint32_t right = 0;
  // ARGB32 pixels take 4 bytes each, so offset 0 is the top-left pixel and offset 12 is the fourth
  // pixel of the first row, inside the blue half.
  std::memcpy(&left, data, 4);
  std::memcpy(&right, data + 12, 4);
  // Masking with 0xffffff drops the alpha byte and leaves the colour bytes of the native-endian
  // pixel word.
  EXPECT_EQ(left & 0xffffff, 0xff0000u);
  EXPECT_EQ(right & 0xffffff, 0x0000ffu);

  // The method's result carries the Base64 of exactly those bytes.
  const Json result = Json::parse(screenshot_result_json(*png));
  ASSERT_EQ(result.size(), 1u);
  EXPECT_EQ(result["data"], base64_encode(*png));
}

TEST(PngEncodingTest, RefusesWhatIsNoImage) {
  // A null surface yields an error result carrying this text.
  const auto encoded = encode_png(nullptr);
  ASSERT_FALSE(encoded);
  EXPECT_EQ(encoded.error().text, "the snapshot is not an image");
}

}  // namespace
}  // namespace dorvale::platform::webkit
