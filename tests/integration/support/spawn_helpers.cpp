/*
 * Holds small helpers for posix_spawn: an errno-based Error builder, close-on-exec pipes, and a
 * vector of C strings in the null-terminated form that exec expects.
 */
#include "integration/support/spawn_helpers.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace dorvale::test_support {

platform::Error system_error(const std::string& what, int error_number) {
  return platform::Error{what + ": " + std::strerror(error_number)};
}

platform::Result<Pipe> make_pipe() {
  int fds[2];
  // O_CLOEXEC on both ends keeps them out of spawned children unless a file action dup2s one in.
  if (::pipe2(fds, O_CLOEXEC) != 0) return system_error("pipe", errno);
  return Pipe{FileDescriptor(fds[0]), FileDescriptor(fds[1])};
}

CStringArray::CStringArray(std::vector<std::string> texts) : texts_(std::move(texts)) {
  // The pointers point into texts_'s own buffers, which are never touched again. The trailing
  // nullptr is the terminator that exec needs.
  for (auto& text : texts_) pointers_.push_back(text.data());
  pointers_.push_back(nullptr);
}

}  // namespace dorvale::test_support
