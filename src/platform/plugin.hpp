#pragma once

#include <string>

#include "platform/invocation.hpp"
#include "platform/result.hpp"

namespace dorvale::platform {

class AppHandle;
struct AppContext;

/// A service registered with the application builder. It owns the commands named
/// "plugin:<name>|<operation>"; the permission check has run before `handle` is called.
class Plugin {
 public:
  virtual ~Plugin() = default;

  virtual std::string name() const = 0;
  /// Called in registration order when the application is built, on the main thread.
  virtual Result<void> initialize(AppHandle& /*app*/, const AppContext& /*context*/) {
    return success();
  }
  /// Handles one call; `operation` is the text after "|". Answers through the responder
  /// (from any thread). An unknown operation is answered with an error.
  virtual void handle(const std::string& operation, Invocation invocation) = 0;
};

}  // namespace dorvale::platform
