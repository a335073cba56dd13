// The reader of the screenshot call's JSON result. Whatever the text, it answers (never
// throws): the non-empty string under "data" of an object, or one of its two error texts.
#include <cstdint>
#include <string>

#include "platform/json.hpp"
#include "screenshot/devtools_screenshot.hpp"
#include "tests/fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using dorvale::fuzz::require;
  using dorvale::platform::Json;
  const std::string text(dorvale::fuzz::text_of(data, size));
  const auto read = dorvale::extract_screenshot_data(text);
  if (!read) {
    const auto& error = read.error().text;
    require(error == "the screenshot response carried no image data" ||
                error.starts_with("could not read the screenshot response: "),
            "an error text that is neither of the reader's own");
    return 0;
  }
  require(!read->empty(), "empty image data was answered");
  const Json result = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  require(result.is_object() && result.contains("data") && result["data"] == *read,
          "the answer is not the result's \"data\" text");
  return 0;
}
