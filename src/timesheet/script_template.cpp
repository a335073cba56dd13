/*
 * Fills a script template by copying it piece by piece, inserting each text where its marker is
 * found.
 */
#include "timesheet/script_template.hpp"

#include <cassert>

namespace dorvale {

std::string fill_script_template(
    std::string_view script_template,
    std::initializer_list<std::pair<std::string_view, std::string_view>> insertions) {
  std::string script;
  std::size_t position = 0;
  for (const auto& [marker, text] : insertions) {
    // Each search starts past the previous marker, so markers must appear in the template in the
    // order listed.
    const auto found = script_template.find(marker, position);
    assert(found != std::string_view::npos);
    script.append(script_template.substr(position, found - position));
    script.append(text);
    position = found + marker.size();
  }
  script.append(script_template.substr(position));
  return script;
}

}  // namespace dorvale
