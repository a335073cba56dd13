/*
 * Tests reading and writing AppSettings as JSON. app_settings_from_json takes an object with five
 * required keys and optional ones that keep their default_app_settings values, or an array in
 * field order; arrays of six and ten elements are read, and five or eleven are refused. Errors use
 * fixed wordings that name the type or length found and what was expected. app_settings_to_json
 * writes a compact object in field order that reads back equal. The defaults are also fixed, the
 * common template among them, which is checked through counts over its code points.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lib/app_settings.hpp"

namespace {

using dorvale::app_settings_from_json;
using dorvale::app_settings_to_json;
using dorvale::AppSettings;
using dorvale::default_app_settings;
using dorvale::platform::Json;

// The five required keys with values that differ from the defaults.
constexpr const char* REQUIRED_MEMBERS =
    R"("projectKeywords":["A社","A社",""],"commonTemplate":"","outputFolder":" ",)"
    R"("filenameFormat":"x.txt","detailsDraft":"draft")";

// The required values keep a duplicate keyword, an empty keyword and a one-space folder, so
// reading must neither remove duplicates nor trim.
AppSettings required_only() {
  AppSettings settings = default_app_settings();
  settings.project_keywords = {"A社", "A社", ""};
  settings.common_template = "";
  settings.output_folder = " ";
  settings.filename_format = "x.txt";
  settings.details_draft = "draft";
  return settings;
}

// Sets every optional field to a value that differs from its default.
AppSettings all_given() {
  AppSettings settings = required_only();
  settings.selected_project_keyword = "A社";
  settings.show_fetch_window = false;
  settings.save_screenshots = true;
  settings.screenshot_folder = "/shots";
  settings.screenshot_filename_format = "shot";
  return settings;
}

struct ReadCase {
  const char* name;
  std::string json;
  AppSettings expected;
};

class AppSettingsRead : public ::testing::TestWithParam<ReadCase> {};

// ASSERT prints the reader's error text when the JSON is refused.
TEST_P(AppSettingsRead, GivesTheRecord) {
  const auto settings = app_settings_from_json(Json::parse(GetParam().json));
  ASSERT_TRUE(settings.ok()) << settings.error().text;
  EXPECT_EQ(*settings, GetParam().expected);
}

// Unknown keys are skipped, a differently cased "DetailsDraft" among them, and object keys may
// come in any order. ArrayOfTen matching all_given fixes the array positions: keywords, selected
// keyword, template, output folder, filename format, draft, show window, save screenshots,
// screenshot folder, screenshot filename format.
INSTANTIATE_TEST_SUITE_P(
    Forms, AppSettingsRead,
    ::testing::Values(
        ReadCase{"RequiredKeysOnly", std::string("{") + REQUIRED_MEMBERS + "}", required_only()},
        ReadCase{"UnknownKeysSkippedWhateverTheirValue",
                 std::string(R"({"extra":{"x":[null,1]},"DetailsDraft":null,)") + REQUIRED_MEMBERS +
                     R"(,"more":null})",
                 required_only()},
        ReadCase{"AllKeysInAnyOrder",
                 std::string(R"({"screenshotFilenameFormat":"shot","saveScreenshots":true,)") +
                     R"("screenshotFolder":"/shots","showFetchWindow":false,)" +
                     R"("selectedProjectKeyword":"A社",)" + REQUIRED_MEMBERS + "}",
                 all_given()},
        ReadCase{"ArrayOfSix", R"([["A社","A社",""],"","",  " ","x.txt","draft"])",
                 [] {
                   AppSettings s = required_only();
                   s.selected_project_keyword = "";
                   return s;
                 }()},
        ReadCase{"ArrayOfTen",
                 R"([["A社","A社",""],"A社",""," ","x.txt","draft",false,true,"/shots","shot"])",
                 all_given()}),
    [](const auto& test) { return std::string(test.param.name); });

struct RejectCase {
  const char* name;
  std::string json;
  std::string message;
};

class AppSettingsReject : public ::testing::TestWithParam<RejectCase> {};

TEST_P(AppSettingsReject, NamesWhatIsWrong) {
  const auto settings = app_settings_from_json(Json::parse(GetParam().json));
  ASSERT_FALSE(settings.ok());
  EXPECT_EQ(settings.error().text, GetParam().message);
}

// Adds one member after the complete required set, so any error comes from that member alone.
std::string with_member(const std::string& member) {
  return std::string("{") + REQUIRED_MEMBERS + "," + member + "}";
}

// A missing key is reported as the first one in field order, and keys match case-sensitively.
// NumberInKeywordList fails on the element's type although required keys are missing, so values
// are checked as they are read, before any missing-field check. A short array names 10 elements,
// and a long one says fewer were expected.
INSTANTIATE_TEST_SUITE_P(
    Messages, AppSettingsReject,
    ::testing::Values(
        RejectCase{"String", R"("x")", R"(invalid type: string "x", expected struct AppSettings)"},
        RejectCase{"Null", "null", "invalid type: null, expected struct AppSettings"},
        RejectCase{"Number", "7", "invalid type: integer `7`, expected struct AppSettings"},
        RejectCase{"MissingRequiredKey",
                   R"({"projectKeywords":[],"commonTemplate":"","outputFolder":"",)"
                   R"("filenameFormat":""})",
                   "missing field `detailsDraft`"},
        RejectCase{"FirstMissingKeyInFieldOrder", R"({"detailsDraft":""})",
                   "missing field `projectKeywords`"},
        RejectCase{"KeysAreCaseSensitive",
                   R"({"ProjectKeywords":[],"commonTemplate":"","outputFolder":"",)"
                   R"("filenameFormat":"","detailsDraft":""})",
                   "missing field `projectKeywords`"},
        RejectCase{"NullText", with_member(R"("screenshotFolder":null)"),
                   "invalid type: null, expected a string"},
        RejectCase{"TextForBoolean", with_member(R"("showFetchWindow":"true")"),
                   R"(invalid type: string "true", expected a boolean)"},
        RejectCase{"NumberInKeywordList", R"({"projectKeywords":["a",1]})",
                   "invalid type: integer `1`, expected a string"},
        RejectCase{"TextForKeywordList", R"({"projectKeywords":"a"})",
                   R"(invalid type: string "a", expected a sequence)"},
        RejectCase{"ArrayOfFive", R"([[],"","","",""])",
                   "invalid length 5, expected struct AppSettings with 10 elements"},
        RejectCase{"EmptyArray", "[]",
                   "invalid length 0, expected struct AppSettings with 10 elements"},
        RejectCase{"WrongTypeInArray", R"([[],"","","","","",true,"no"])",
                   R"(invalid type: string "no", expected a boolean)"},
        RejectCase{"ArrayOfEleven", R"([[],"","","","","",true,false,"","",""])",
                   "invalid length 11, expected fewer elements in array"}),
    [](const auto& test) { return std::string(test.param.name); });

// A small UTF-8 decoder for well-formed text. The lead byte sets the length (below 0x80 one, below
// 0xE0 two, below 0xF0 three, else four), and 0x7F >> length keeps its payload bits. Each
// continuation byte adds six bits: E2 97 8F gives 0x2, then 0x97, then 0x25CF.
std::vector<char32_t> code_points(const std::string& utf8) {
  std::vector<char32_t> points;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t point = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      point = (point << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    points.push_back(point);
    i += length;
  }
  return points;
}

// The byte size and the code point count differ because most characters take several bytes. The
// test checks the line count, the final newline, the absence of CR, counts of single characters
// and two fixed lines.
TEST(DefaultAppSettings, TemplateIsTwelveLinesOfFixedText) {
  const std::string& text = default_app_settings().common_template;
  EXPECT_EQ(text.size(), 337u);
  const auto points = code_points(text);
  EXPECT_EQ(points.size(), 175u);
  EXPECT_EQ(std::count(points.begin(), points.end(), U'\n'), 12);
  EXPECT_EQ(points.back(), U'\n');
  EXPECT_EQ(std::count(points.begin(), points.end(), U'\r'), 0);
  EXPECT_EQ(std::count(points.begin(), points.end(), U'\u25CF'), 2);  // ●●
  EXPECT_EQ(std::count(points.begin(), points.end(), U'\uFF1A'), 3);  // ：
  EXPECT_EQ(std::count(points.begin(), points.end(), U'\u3000'), 2);  // ideographic space
  EXPECT_EQ(std::count(points.begin(), points.end(), U'\u30FC'), 4);  // ー
  EXPECT_EQ(std::count(points.begin(), points.end(), U'\u25C6'), 1);  // ◆
  EXPECT_EQ(std::count(points.begin(), points.end(), U'\u3001'), 1);  // 、
  EXPECT_NE(text.find("今月の残り時間\u3000\u3000\uFF1A{{remaining_time}}\n"), std::string::npos);
  EXPECT_TRUE(text.ends_with("\n\u30FC\u30FC\u30FC\u30FC\n\u25C6今後のお休み予定\nなし\n"));
}

// The dump has no spaces and follows field order; the quote is escaped and the slash is not.
// Reading the object back gives equal settings.
TEST(AppSettingsToJson, IsTheCompactObjectInFieldOrder) {
  AppSettings settings = all_given();
  settings.common_template = "a\"b/";
  EXPECT_EQ(app_settings_to_json(settings).dump(),
            R"({"projectKeywords":["A社","A社",""],"selectedProjectKeyword":"A社",)"
            R"("commonTemplate":"a\"b/","outputFolder":" ","filenameFormat":"x.txt",)"
            R"("detailsDraft":"draft","showFetchWindow":false,"saveScreenshots":true,)"
            R"("screenshotFolder":"/shots","screenshotFilenameFormat":"shot"})");
  const auto back = app_settings_from_json(app_settings_to_json(settings));
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, settings);
}

TEST(DefaultAppSettings, OtherFieldsTakeTheirDefaults) {
  const AppSettings settings = default_app_settings();
  EXPECT_TRUE(settings.project_keywords.empty());
  EXPECT_EQ(settings.filename_format, "YYYY-MM-DD_日報.txt");
  EXPECT_EQ(settings.screenshot_filename_format, "YYYY-MM-DD_勤怠");
  EXPECT_TRUE(settings.show_fetch_window);
  EXPECT_FALSE(settings.save_screenshots);
  EXPECT_EQ(settings.output_folder, "");
  EXPECT_EQ(settings.screenshot_folder, "");
  EXPECT_EQ(settings.details_draft, "");
  EXPECT_EQ(settings.selected_project_keyword, "");
}

}  // namespace
