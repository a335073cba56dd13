/*
 * Builds the reader's error texts and its typed reads of JSON values. Each read function checks a
 * value's type and range and returns either the value or an Error made by invalid_type or
 * invalid_value. Those name the value through describe, which quotes strings with
 * double_quoted_literal and writes floats through float_text, independent of the process locale.
 */
#include "platform/json_reader.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace dorvale::platform::json_reader {
namespace {

std::string unicode_escape(unsigned code) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "\\u{%x}", code);
  return buffer;
}

}  // namespace

std::string double_quoted_literal(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '"':
        out += "\\\"";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '\t':
        out += "\\t";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\0':
        out += "\\0";
        continue;
      default:
        break;
    }
    if (c < 0x20 || c == 0x7f) {
      out += unicode_escape(c);
    } else if (c == 0xc2 && i + 1 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
      // U+0080 to U+009F, written in UTF-8 as C2 80 to C2 9F.
      out += unicode_escape(static_cast<unsigned char>(text[i + 1]));
      ++i;
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
  return out;
}

namespace {

/// `value` as printf writes it with `format` and `precision` in the C locale, whatever the
/// process's locale: the text never takes the locale's decimal comma.
std::string c_locale_text(double value, std::chars_format format, int precision) {
  char buffer[64];
  // to_chars writes no terminating NUL, so the text is the range up to written.ptr; 64 bytes hold
  // both forms used here.
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
  return {buffer, written.ptr};
}

std::string float_text(double value) {
  // Whole numbers under 1e16 in magnitude keep one decimal so that they read as floats: 3.0 gives
  // "3.0" and -0.0 gives "-0.0".
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e16) {
    return c_locale_text(value, std::chars_format::fixed, 1);
  }
  // Shortest text that reads back as the same value.
  for (int precision = 1; precision <= 17; ++precision) {
    const std::string candidate = c_locale_text(value, std::chars_format::general, precision);
    double read_back = 0;
    const auto read = std::from_chars(candidate.data(), candidate.data() + candidate.size(),
                                      read_back, std::chars_format::general);
    // Tries 1 to 17 significant digits and keeps the first that parses back equal: 0.1 stops at
    // "0.1" and 1e16 at "1e+16". NaN never compares equal, so it falls through to the 17-digit
    // text.
    if (read.ec == std::errc() && read_back == value) return candidate;
  }
  return c_locale_text(value, std::chars_format::general, 17);
}

}  // namespace

std::string describe(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Json::value_t::number_integer:
      return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    // The library keeps a non-negative parsed integer as unsigned, so both integer kinds get the
    // same wording.
    case Json::value_t::number_unsigned:
      return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case Json::value_t::number_float:
      return "floating point `" + float_text(value.get<double>()) + "`";
    case Json::value_t::string:
      return "string " + double_quoted_literal(value.get_ref<const std::string&>());
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

std::string invalid_type(const Json& value, std::string_view expected) {
  return "invalid type: " + describe(value) + ", expected " + std::string(expected);
}

std::string invalid_value(const Json& value, std::string_view expected) {
  return "invalid value: " + describe(value) + ", expected " + std::string(expected);
}

std::string invalid_length(std::size_t length, std::string_view expected) {
  return "invalid length " + std::to_string(length) + ", expected " + std::string(expected);
}

std::string missing_field(std::string_view field) {
  return "missing field `" + std::string(field) + "`";
}

std::string duplicate_field(std::string_view field) {
  return "duplicate field `" + std::string(field) + "`";
}

std::string unknown_variant(std::string_view variant,
                            std::initializer_list<std::string_view> expected) {
  std::string text = "unknown variant `" + std::string(variant) + "`, expected ";
  const auto quote = [](std::string_view name) { return "`" + std::string(name) + "`"; };
  // The empty list is tested only after text is built and returns its own wording; three names
  // give "expected one of `a`, `b`, `c`".
  if (expected.size() == 0)
    return "unknown variant `" + std::string(variant) + "`, there are no variants";
  if (expected.size() == 1) return text + quote(*expected.begin());
  if (expected.size() == 2) {
    return text + quote(*expected.begin()) + " or " + quote(*(expected.begin() + 1));
  }
  text += "one of ";
  bool first = true;
  for (const auto name : expected) {
    if (!first) text += ", ";
    text += quote(name);
    first = false;
  }
  return text;
}

Result<std::string> read_string(const Json& value) {
  if (!value.is_string()) return Error{invalid_type(value, "a string")};
  return value.get<std::string>();
}

Result<bool> read_bool(const Json& value) {
  if (!value.is_boolean()) return Error{invalid_type(value, "a boolean")};
  return value.get<bool>();
}

// Accepts either integer kind within 0..255. Both 256 and -1 give an invalid value, while a float
// such as 1.0 or a string gives an invalid type.
Result<std::uint8_t> read_u8(const Json& value) {
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number > 255) return Error{invalid_value(value, "u8")};
    return static_cast<std::uint8_t>(number);
  }
  if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    if (number < 0 || number > 255) return Error{invalid_value(value, "u8")};
    return static_cast<std::uint8_t>(number);
  }
  return Error{invalid_type(value, "u8")};
}

Result<std::vector<std::string>> read_string_list(const Json& value) {
  if (!value.is_array()) return Error{invalid_type(value, "a sequence")};
  std::vector<std::string> items;
  items.reserve(value.size());
  for (const auto& element : value) {
    auto item = read_string(element);
    // Stops at the first element that is not a string and returns its error unchanged, with no
    // index: ["a", 1] gives "invalid type: integer `1`, expected a string".
    if (!item) return item.error();
    items.push_back(std::move(item).value());
  }
  return items;
}

}  // namespace dorvale::platform::json_reader
