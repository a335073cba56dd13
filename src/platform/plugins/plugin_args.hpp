#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/json.hpp"
#include "platform/result.hpp"

// Reading the arguments of a plugin call. A missing or malformed argument gives
// "invalid args `<key>` for command `<operation>`: <what is wrong>".
namespace dorvale::platform::plugins {

std::string invalid_args(std::string_view key, std::string_view operation, std::string_view what);

Result<std::string> string_arg(const Json& args, std::string_view key, std::string_view operation);
/// Absent or null: nothing.
Result<std::optional<std::string>> optional_string_arg(const Json& args, std::string_view key,
                                                       std::string_view operation);
/// Absent or null: `fallback`.
Result<bool> bool_arg(const Json& args, std::string_view key, std::string_view operation,
                      bool fallback);
Result<std::uint64_t> unsigned_arg(const Json& args, std::string_view key,
                                   std::string_view operation);

/// The answer to an operation that a plugin does not have.
std::string unknown_operation(std::string_view plugin, std::string_view operation);

}  // namespace dorvale::platform::plugins
