#pragma once

#include <sys/types.h>

#include <vector>

namespace dorvale::test_support {

/// The WebKit web content processes below `host`, at any depth, as /proc lists them now.
std::vector<pid_t> web_processes_of(pid_t host);

}  // namespace dorvale::test_support
