#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace dorvale {

/// Fills a script template: each marker, in the order given, is looked for after the end of
/// the previous one and replaced by its text. Inserted texts are never searched, so a value
/// that happens to contain a marker stays as it is. Every marker must occur in the template.
std::string fill_script_template(
    std::string_view script_template,
    std::initializer_list<std::pair<std::string_view, std::string_view>> insertions);

}  // namespace dorvale
