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
/// A script is meant for the document the window shows when it is given: the document the
/// window committed last, or none while the page is gone (its web process ended). It reaches
/// that document or no document at all, and runs at most once:
/// - A pull names its document (a token the bridge draws when the document starts, or comes
///   back from the back-forward cache), whether it is that document's first, and the document's
///   address. The window commits a document before the document can pull, so after each commit
///   one first pull, from the address committed, makes its document the one the scripts go to.
///   Any other first pull (a second one, or one from a pop-up, which shares the window's
///   content and so its bridge) and any later pull of a document that is not the current one
///   are answered null, which ends that document's pulling.
/// - A commit ends the document before it: its waiting pull is answered null, and the scripts
///   it had not pulled yet are dropped, as an evaluation that reaches no page is. Scripts given
///   after the commit wait for the new document's first pull.
/// - While the page is gone, scripts given are dropped; the next commit brings a page again.
/// A script answered to a document that is being replaced at that moment is lost with it, as an
/// evaluation that reaches the old document just before it goes is.
///
/// Answers are JSON text: an array of scripts to run, or null (stop). `Reply` answers one pull:
/// `send(json)` at most once; one destroyed unanswered tells its page that the call ended.
/// Main thread only.
template <class Reply>
class ScriptDelivery {
 public:
  /// Adds a script for the document shown now; it goes out at once when that document waits
  /// for scripts, and is dropped when there is none.
  void queue(std::string script) {
    if (page_gone_) return;
    scripts_.push_back(std::move(script));
    deliver();
  }

  /// A pull of `document`, a page at `address` (the first pull's, without its fragment, is
  /// compared with the committed one's).
  void pull(std::string_view document, bool first, std::string_view address, Reply reply) {
    if (first) {
      if (!awaiting_first_pull_ || without_fragment(address) != committed_address_) {
        reply.send(stop_text());
        return;
      }
      awaiting_first_pull_ = false;
      document_ = std::string(document);
    } else if (document_ != document) {
      reply.send(stop_text());
      return;
    }
    answer_waiting(stop_text());
    waiting_.emplace(std::move(reply));
    deliver();
  }

  /// The window committed a new document at `address`; its first pull is awaited. The document
  /// before it is over: its waiting pull ends, and what it had not pulled yet is dropped.
  void document_committed(std::string_view address) {
    page_gone_ = false;
    awaiting_first_pull_ = true;
    committed_address_ = std::string(without_fragment(address));
    document_.reset();
    scripts_.clear();
    answer_waiting(stop_text());
  }

  /// The page is gone (its process ended, or the window closed): the queued scripts are
  /// dropped, so is the pull that waits, and so is every script given until the next commit.
  void page_gone() {
    page_gone_ = true;
    awaiting_first_pull_ = false;
    document_.reset();
    scripts_.clear();
    waiting_.reset();
  }

  bool has_waiting_pull() const { return waiting_.has_value(); }
  std::size_t queued() const { return scripts_.size(); }

 private:
  static std::string stop_text() { return "null"; }
  static std::string_view without_fragment(std::string_view address) {
    return address.substr(0, address.find('#'));
  }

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

  /// The document the scripts go to: none until the committed one has pulled.
  std::optional<std::string> document_;
  std::string committed_address_;
  bool awaiting_first_pull_ = false;
  bool page_gone_ = false;
  std::optional<Reply> waiting_;
  std::vector<std::string> scripts_;
};

}  // namespace dorvale::platform::webkit
