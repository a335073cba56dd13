#include "platform/webkit/script_delivery.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace dorvale::platform::webkit {
namespace {

/// A pull's reply that writes what it answers into a shared log as "<name> <answer>"; one
/// that goes unanswered writes "<name> ended".
class LoggedReply {
 public:
  LoggedReply(std::string name, std::shared_ptr<std::vector<std::string>> log)
      : name_(std::move(name)), log_(std::move(log)) {}
  LoggedReply(LoggedReply&& other) noexcept
      : name_(std::move(other.name_)), log_(std::move(other.log_)) {}
  LoggedReply& operator=(LoggedReply&&) = delete;
  LoggedReply(const LoggedReply&) = delete;
  LoggedReply& operator=(const LoggedReply&) = delete;
  ~LoggedReply() {
    if (log_) log_->push_back(name_ + " ended");
  }

  void send(const std::string& json) {
    if (!log_) return;
    log_->push_back(name_ + " " + json);
    log_.reset();
  }

 private:
  std::string name_;
  std::shared_ptr<std::vector<std::string>> log_;
};

/// One thing that happens to a window's delivery.
struct Step {
  // FirstPull comes from the page the window shows, PopupFirstPull from another page;
  // Commit: the window committed a new document.
  enum Kind { Queue, Commit, FirstPull, PopupFirstPull, NextPull, Clear } kind;
  std::string text;  // the script, or the pulling document
};

struct Case {
  const char* name;
  std::vector<Step> steps;
  /// What the pulls were answered, in order; each pull is named by its position ("p1", ...).
  /// The delivery goes after the last step, ending any pull that still waits.
  std::vector<std::string> answers;
};

std::vector<std::string> run(const std::vector<Step>& steps) {
  auto log = std::make_shared<std::vector<std::string>>();
  {
    ScriptDelivery<LoggedReply> delivery;
    int pulls = 0;
    for (const auto& step : steps) {
      switch (step.kind) {
        case Step::Queue:
          delivery.queue(step.text);
          break;
        case Step::FirstPull:
        case Step::PopupFirstPull:
        case Step::NextPull:
          delivery.pull(step.text, step.kind != Step::NextPull, step.kind != Step::PopupFirstPull,
                        LoggedReply("p" + std::to_string(++pulls), log));
          break;
        case Step::Commit:
          delivery.document_replaced();
          break;
        case Step::Clear:
          delivery.clear();
          break;
      }
    }
  }
  return *log;
}

TEST(ScriptDeliveryTest, ScriptsReachTheCurrentDocumentOnceAndInOrder) {
  const std::vector<Case> cases = {
      {"scripts queued before the first pull wait for it and go out together, in order",
       {{Step::Queue, "a()"},
        {Step::Queue, "b('\\\"')"},
        {Step::Commit, ""},
        {Step::FirstPull, "A"}},
       {R"json(p1 ["a()","b('\\\"')"])json"}},
      {"a waiting pull takes a script at once; the next waits for the next pull",
       {{Step::Commit, ""},
        {Step::FirstPull, "A"},
        {Step::Queue, "a()"},
        {Step::Queue, "b()"},
        {Step::Queue, "c()"},
        {Step::NextPull, "A"}},
       {R"json(p1 ["a()"])json", R"json(p2 ["b()","c()"])json"}},
      {"the next document's first pull ends the old one's, which gets nothing more",
       {{Step::Commit, ""},
        {Step::FirstPull, "A"},
        {Step::Commit, ""},
        {Step::FirstPull, "B"},
        {Step::Queue, "a()"},
        {Step::NextPull, "A"},
        {Step::Queue, "b()"}},
       {"p1 []", R"json(p2 ["a()"])json", "p3 null"}},
      {"a document back from the cache pulls under a new token and takes over again",
       {{Step::Commit, ""},
        {Step::FirstPull, "A"},
        {Step::Commit, ""},
        {Step::FirstPull, "B"},
        {Step::Commit, ""},
        {Step::FirstPull, "A again"},
        {Step::Queue, "a()"}},
       {"p1 []", "p2 []", R"json(p3 ["a()"])json"}},
      {"a pop-up's first pull takes nothing, before or after the window's page pulls",
       {{Step::Commit, ""},
        {Step::PopupFirstPull, "pop-up"},
        {Step::FirstPull, "A"},
        {Step::PopupFirstPull, "pop-up 2"},
        {Step::Queue, "a()"}},
       {"p1 null", "p3 null", R"json(p2 ["a()"])json"}},
      {"a first pull with no commit before it takes nothing",
       {{Step::Commit, ""},
        {Step::FirstPull, "A"},
        {Step::FirstPull, "same address"},
        {Step::Queue, "a()"}},
       {"p2 null", R"json(p1 ["a()"])json"}},
      {"scripts queued after a commit wait for the new document's pull",
       {{Step::Commit, ""},
        {Step::FirstPull, "A"},
        {Step::Commit, ""},
        {Step::Queue, "a()"},
        {Step::FirstPull, "B"}},
       {"p1 []", R"json(p2 ["a()"])json"}},
      {"a page that is gone takes its scripts and its waiting pull with it",
       {{Step::Commit, ""},
        {Step::FirstPull, "A"},
        {Step::Clear, ""},
        {Step::Queue, "a()"},
        {Step::Clear, ""},
        {Step::Commit, ""},
        {Step::FirstPull, "B"},
        {Step::Queue, "b()"}},
       {"p1 ended", R"json(p2 ["b()"])json"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run(c.steps), c.answers);
  }
}

}  // namespace
}  // namespace dorvale::platform::webkit
