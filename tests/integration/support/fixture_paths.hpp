#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace dorvale::test_support {

/// The file that answers a request target under `root`, or nothing (404). The query and
/// fragment are ignored and the path is percent-decoded; a path P is served by root/P when
/// that is a file, else by root/P/index.html, else by root/P.html. Targets that are not
/// absolute paths, that climb out with "..", or that hold a bad escape or a NUL give nothing.
std::optional<std::filesystem::path> resolve_fixture_file(const std::filesystem::path& root,
                                                          std::string_view target);

/// The Content-Type of a served file, by its extension; text types carry charset=utf-8.
std::string content_type_for(const std::filesystem::path& file);

/// Whether a request target asks for its file as an attachment: the first parameter
/// "disposition" of its query is "attachment" (the answer then says "Content-Disposition:
/// attachment").
bool asks_for_attachment(std::string_view target);

/// The value of the first parameter `name` in a request target's query, as written (not
/// decoded); nothing when the query holds no such parameter.
std::optional<std::string_view> query_value(std::string_view target, std::string_view name);

/// Whether a request target asks for its page to run no scripts but the site's own files: its
/// query's first parameter "csp" is "script-self" (the answer then says
/// "Content-Security-Policy: script-src 'self'", which also forbids inline scripts and eval).
bool asks_for_own_scripts_only(std::string_view target);

}  // namespace dorvale::test_support
