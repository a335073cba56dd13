#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/json.hpp"
#include "platform/webkit/bridge_protocol.hpp"

namespace dorvale::platform::webkit {

/// Delivers the native side's scripts to a window whose bridge lives in a script world of its
/// own, without evaluating them: the engine runs an evaluation as a gesture of the user, which
/// a listener of the page could use to open windows or write the clipboard. Instead the bridge
/// of each document keeps one call pending on a channel of its own (a pull); the native side
/// answers it with the scripts queued so far, in order, and the bridge runs them in its world
/// and pulls again.
///
/// A pull names its document (a token the bridge draws when the document starts, or comes back
/// from the back-forward cache) and whether it is that document's first. The window commits a
/// document before the document can pull, so after each commit one first pull, from the page
/// the window shows, makes its document the one the scripts go to; the pull that waited before
/// it is answered with null, which ends that document's pulling. Any other first pull (from a
/// pop-up, which shares the window's content and so its bridge) and any later pull of a
/// document that is not the current one are answered the same way. A script reaches at most
/// one document and runs at most once: one answered to a document that is being replaced at
/// that moment is lost with it, as an evaluation that reaches the old document just before it
/// goes is.
///
/// Answers are JSON text: an array of scripts to run, or null (stop). `Reply` answers one pull:
/// `send(json)` at most once; one destroyed unanswered tells its page that the call ended.
/// Main thread only.
template <class Reply>
class ScriptDelivery {
 public:
  /// Adds a script; it goes out at once when the current document waits for scripts.
  void queue(std::string script) {
    scripts_.push_back(std::move(script));
    deliver();
  }

  /// A pull of `document`; `from_window_page`: whether the pulling page is the one the window
  /// shows.
  void pull(std::string_view document, bool first, bool from_window_page, Reply reply) {
    if (first) {
      if (!awaiting_first_pull_ || !from_window_page) {
        reply.send(stop_text());
        return;
      }
      awaiting_first_pull_ = false;
      document_ = document;
    } else if (document != document_) {
      reply.send(stop_text());
      return;
    }
    answer_waiting(stop_text());
    waiting_.emplace(std::move(reply));
    deliver();
  }

  /// The window committed a new document, whose first pull is awaited. The pull that waits may
  /// come from the document that is gone: it is answered with no scripts, so that a live
  /// document pulls again, and scripts queued from now on wait for the next pull.
  void document_replaced() {
    awaiting_first_pull_ = true;
    answer_waiting("[]");
  }

  /// The page is gone (its process ended, or the window closed): the queued scripts are
  /// dropped, and so is the pull that waits.
  void clear() {
    scripts_.clear();
    waiting_.reset();
  }

  bool has_waiting_pull() const { return waiting_.has_value(); }
  std::size_t queued() const { return scripts_.size(); }

 private:
  static std::string stop_text() { return "null"; }

  /// Answers the pull that waits, if any, with `text`; no pull waits afterwards.
  void answer_waiting(const std::string& text) {
    if (!waiting_) return;
    Reply reply = std::move(*waiting_);
    waiting_.reset();
    reply.send(text);
  }

  void deliver() {
    if (!waiting_ || scripts_.empty()) return;
    Json batch = Json::array();
    for (auto& script : scripts_) batch.push_back(std::move(script));
    scripts_.clear();
    answer_waiting(to_json_text(batch));
  }

  std::string document_;
  bool awaiting_first_pull_ = false;
  std::optional<Reply> waiting_;
  std::vector<std::string> scripts_;
};

}  // namespace dorvale::platform::webkit
