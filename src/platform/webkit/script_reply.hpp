#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "platform/gobject_ptr.hpp"

namespace dorvale::platform::webkit {

/// The pending answer of one script message. It answers at most once; one dropped without an
/// answer tells the page that the call ended unanswered, so no page waits forever. Main thread
/// only.
class ScriptReply {
 public:
  ScriptReply(WebKitScriptMessageReply* reply, JSCContext* context);
  ScriptReply(ScriptReply&&) noexcept = default;
  ScriptReply& operator=(ScriptReply&&) noexcept = default;
  ScriptReply(const ScriptReply&) = delete;
  ScriptReply& operator=(const ScriptReply&) = delete;
  ~ScriptReply();

  /// Answers with a JSON value (its text).
  void send(const std::string& json);

 private:
  struct ReplyUnref {
    void operator()(WebKitScriptMessageReply* reply) const {
      webkit_script_message_reply_unref(reply);
    }
  };
  std::unique_ptr<WebKitScriptMessageReply, ReplyUnref> reply_;
  GObjectPtr<JSCContext> context_;
};

}  // namespace dorvale::platform::webkit
