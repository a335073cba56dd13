#include "platform/webkit/script_reply.hpp"

namespace dorvale::platform::webkit {

ScriptReply::ScriptReply(WebKitScriptMessageReply* reply, JSCContext* context)
    : reply_(webkit_script_message_reply_ref(reply)), context_(retain(context)) {}

ScriptReply::~ScriptReply() {
  if (reply_) {
    webkit_script_message_reply_return_error_message(reply_.get(),
                                                     "the call ended without an answer");
  }
}

void ScriptReply::send(const std::string& json) {
  if (!reply_) return;
  const auto reply = std::move(reply_);
  // Handed over as text: a structured value loses its key order on the way to the page.
  const auto value = adopt(jsc_value_new_string(context_.get(), json.c_str()));
  webkit_script_message_reply_return_value(reply.get(), value.get());
}

}  // namespace dorvale::platform::webkit
