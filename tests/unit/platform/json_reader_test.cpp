#include "platform/json_reader.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

using dorvale::platform::Json;
using dorvale::platform::json_reader::describe;

namespace {

constexpr std::initializer_list<const char*> kDecimalCommaLocales = {"de_DE.UTF-8", "fr_FR.UTF-8",
                                                                     "ru_RU.UTF-8"};

/// Switches the process to the first installed locale that writes a decimal comma, as GTK takes
/// the locale from the environment at start, and back to the locale it had when it goes.
/// `name()` is empty where none of them is installed.
class DecimalCommaLocale {
 public:
  DecimalCommaLocale() : old_(std::setlocale(LC_ALL, nullptr)) {
    for (const char* candidate : kDecimalCommaLocales) {
      if (std::setlocale(LC_ALL, candidate) != nullptr &&
          std::string_view(std::localeconv()->decimal_point) == ",") {
        name_ = candidate;
        return;
      }
    }
    std::setlocale(LC_ALL, old_.c_str());
  }
  DecimalCommaLocale(const DecimalCommaLocale&) = delete;
  DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;
  ~DecimalCommaLocale() { std::setlocale(LC_ALL, old_.c_str()); }

  const std::string& name() const { return name_; }

 private:
  std::string old_;
  std::string name_;
};

TEST(JsonReaderDescribe, FloatingPointTextHasADecimalPointInADecimalCommaLocale) {
  const DecimalCommaLocale locale;
  if (locale.name().empty()) {
    std::string tried;
    for (const char* candidate : kDecimalCommaLocales) tried += std::string(" ") + candidate;
    GTEST_SKIP() << "no locale that writes a decimal comma is installed here (tried" << tried
                 << ")";
  }
  // Whole numbers keep one decimal; the others take the shortest text that reads back.
  for (const auto& [value, text] : {std::pair{1.5, "1.5"}, std::pair{-2.0, "-2.0"},
                                    std::pair{0.1, "0.1"}, std::pair{1e300, "1e+300"}}) {
    EXPECT_EQ(describe(Json(value)), std::string("floating point `") + text + "`")
        << "in " << locale.name();
  }
}

}  // namespace
