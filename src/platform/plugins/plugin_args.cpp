/*
 * Reads typed arguments out of a plugin call's JSON and words every failure through invalid_args.
 * find answers null both when the key is missing and when args is no JSON object, so a non-object
 * args counts as having no keys at all: required readers report a missing field, optional ones
 * answer nothing or their fallback.
 */
#include "platform/plugins/plugin_args.hpp"

#include "platform/json_reader.hpp"

namespace dorvale::platform::plugins {
namespace {

const Json* find(const Json& args, std::string_view key) {
  if (!args.is_object()) return nullptr;
  // The key is copied into a std::string because the object lookup takes one.
  const auto it = args.find(std::string(key));
  return it == args.end() ? nullptr : &*it;
}

}  // namespace

std::string invalid_args(std::string_view key, std::string_view operation, std::string_view what) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(operation) +
         "`: " + std::string(what);
}

Result<std::string> string_arg(const Json& args, std::string_view key, std::string_view operation) {
  const Json* value = find(args, key);
  if (value == nullptr) {
    // A missing key is reported with json_reader's missing-field wording, wrapped with the key and
    // the command.
    return Error{invalid_args(key, operation, json_reader::missing_field(key))};
  }
  auto text = json_reader::read_string(*value);
  if (!text) return Error{invalid_args(key, operation, text.error().text)};
  return std::move(text).value();
}

Result<std::optional<std::string>> optional_string_arg(const Json& args, std::string_view key,
                                                       std::string_view operation) {
  const Json* value = find(args, key);
  // An explicit null counts the same as an absent key.
  if (value == nullptr || value->is_null()) return std::optional<std::string>();
  auto text = json_reader::read_string(*value);
  if (!text) return Error{invalid_args(key, operation, text.error().text)};
  return std::optional<std::string>(std::move(text).value());
}

Result<bool> bool_arg(const Json& args, std::string_view key, std::string_view operation,
                      bool fallback) {
  const Json* value = find(args, key);
  if (value == nullptr || value->is_null()) return fallback;
  auto flag = json_reader::read_bool(*value);
  if (!flag) return Error{invalid_args(key, operation, flag.error().text)};
  return flag.value();
}

Result<std::uint64_t> unsigned_arg(const Json& args, std::string_view key,
                                   std::string_view operation) {
  const Json* value = find(args, key);
  if (value == nullptr) {
    return Error{invalid_args(key, operation, json_reader::missing_field(key))};
  }
  // Unsigned JSON numbers are taken as they are, signed integers only when not negative: -1 gives
  // an invalid-value error, while 1.5 or "1" gives an invalid-type error.
  if (value->is_number_unsigned()) return value->get<std::uint64_t>();
  if (value->is_number_integer()) {
    const auto number = value->get<std::int64_t>();
    if (number >= 0) return static_cast<std::uint64_t>(number);
    return Error{invalid_args(key, operation, json_reader::invalid_value(*value, "u64"))};
  }
  return Error{invalid_args(key, operation, json_reader::invalid_type(*value, "u64"))};
}

// Used by every plugin for an operation it does not know, e.g. "plugin `opener` has no command
// `close`".
std::string unknown_operation(std::string_view plugin, std::string_view operation) {
  return "plugin `" + std::string(plugin) + "` has no command `" + std::string(operation) + "`";
}

}  // namespace dorvale::platform::plugins
