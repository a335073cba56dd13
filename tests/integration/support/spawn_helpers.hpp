#pragma once

#include <spawn.h>

#include <string>
#include <vector>

#include "integration/support/file_descriptor.hpp"
#include "platform/result.hpp"

namespace dorvale::test_support {

/// An error naming `what` and the text of `error_number` (an errno value).
platform::Error system_error(const std::string& what, int error_number);

/// Both ends of a pipe, closed on exec.
struct Pipe {
  FileDescriptor read;
  FileDescriptor write;
};

platform::Result<Pipe> make_pipe();

/// Owns a posix_spawn file-actions object.
struct SpawnFileActions {
  posix_spawn_file_actions_t actions;
  SpawnFileActions() { posix_spawn_file_actions_init(&actions); }
  ~SpawnFileActions() { posix_spawn_file_actions_destroy(&actions); }
  SpawnFileActions(const SpawnFileActions&) = delete;
  SpawnFileActions& operator=(const SpawnFileActions&) = delete;
};

/// Owns a posix_spawn attributes object.
struct SpawnAttributes {
  posix_spawnattr_t attributes;
  SpawnAttributes() { posix_spawnattr_init(&attributes); }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attributes); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
};

/// NUL-terminated copies of texts, in the form that exec wants.
class CStringArray {
 public:
  explicit CStringArray(std::vector<std::string> texts);
  CStringArray(const CStringArray&) = delete;
  CStringArray& operator=(const CStringArray&) = delete;

  char* const* get() { return pointers_.data(); }

 private:
  std::vector<std::string> texts_;
  std::vector<char*> pointers_;
};

}  // namespace dorvale::test_support
