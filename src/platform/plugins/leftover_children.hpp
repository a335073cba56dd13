#pragma once

#include <sys/types.h>

#include <string_view>
#include <vector>

namespace dorvale::platform::plugins {

/// The process ids in the text of a /proc/<pid>/task/<tid>/children file (ids separated by
/// blanks); anything that is no id is skipped.
std::vector<pid_t> parse_child_ids(std::string_view text);

/// The children of process `pid`, as /proc lists them under each of its threads (none when
/// /proc has no such process).
std::vector<pid_t> children_of(pid_t pid);

/// The running process's children.
std::vector<pid_t> current_children();

/// Takes over the children that an earlier image of this process left behind: a restart
/// replaces the image in place (exec), and the helper processes of the old image's web views
/// stay children of the process and end once their connections have closed. Nobody would
/// collect them, so each would stay a zombie until the application ends. Each is watched on
/// the default main context and collected when it ends; none is signalled. Call it first
/// thing at start-up, before this image starts any process of its own. Answers how many were
/// taken over.
std::size_t adopt_leftover_children();

}  // namespace dorvale::platform::plugins
