#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/json.hpp"

namespace dorvale::platform {

class AppHandle;

/// Answers one command call exactly once, from any thread: with a JSON value, with which the
/// page's promise resolves, or with an error text, with which it rejects. Copies share the
/// answer: the first one wins and later ones are dropped.
class Responder {
 public:
  using Sink = std::function<void(bool ok, Json value_or_error)>;

  Responder() = default;
  explicit Responder(Sink sink);

  void resolve(Json value) const;
  void reject(std::string error) const;
  bool answered() const;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

/// One call from a page, as the framework hands it to a command handler.
struct Invocation {
  std::string command;
  Json args;  // always a JSON object
  std::string window_label;
  std::string webview_label;
  std::shared_ptr<AppHandle> app;
  Responder responder;
};

/// The application's command handler: true when it took the call (and answers it through the
/// responder), false when the name is none of its commands.
using CommandHandler = std::function<bool(Invocation invocation)>;

}  // namespace dorvale::platform
