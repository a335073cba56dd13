/*
 * Drives a ScriptDelivery<LoggedReply> through tables of queue, commit, pull and page-gone steps
 * and compares the log of what each pull was answered with the expected list. run gives every case
 * a fresh delivery, names pulls p1, p2 and so on in the order they are made, and destroys the
 * delivery before reading the log, so a pull still held at the end shows up as ended. The three
 * tests cover in-order delivery to the current document, dropping scripts across commits and page
 * loss, and which first pull is taken after a commit.
 */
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
  // Takes the other's log, so the moved-from reply logs nothing when destroyed and each pull is
  // written down once, by whichever reply finally holds it.
  LoggedReply(LoggedReply&& other) noexcept
      : name_(std::move(other.name_)), log_(std::move(other.log_)) {}
  LoggedReply& operator=(LoggedReply&&) = delete;
  // Copying is refused: two replies sharing a log could each write an answer or an ended line for
  // the same pull.
  LoggedReply(const LoggedReply&) = delete;
  LoggedReply& operator=(const LoggedReply&) = delete;
  // Writes ended only for a reply that was neither answered nor moved from.
  ~LoggedReply() {
    if (log_) log_->push_back(name_ + " ended");
  }

  // Only the first answer is logged; resetting the log makes later sends and the destructor do
  // nothing.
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
  // Commit: the window committed a new document at `address`. FirstPull and NextPull come from
  // the document `text` at `address`; Gone: the page's process ended.
  enum Kind { Queue, Commit, FirstPull, NextPull, Gone } kind;
  std::string text;  // the script, or the pulling document
  // Commits and pulls default to the same address, so cases name OTHER_ADDRESS only where the
  // addresses must differ.
  std::string address = "https://site.test/timesheets";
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
    // The enclosing block ends before the log is copied, so the delivery and every reply it still
    // holds are destroyed first and their ended lines are included.
    ScriptDelivery<LoggedReply> delivery;
    // Pre-incremented as each pull is made, so the first pull is p1 whether or not it is ever
    // answered.
    int pulls = 0;
    for (const auto& step : steps) {
      switch (step.kind) {
        case Step::Queue:
          delivery.queue(step.text);
          break;
        case Step::FirstPull:
        case Step::NextPull:
          // The step kind alone sets the first-pull flag, so FirstPull and NextPull differ only in
          // it.
          delivery.pull(step.text, step.kind == Step::FirstPull, step.address,
                        LoggedReply("p" + std::to_string(++pulls), log));
          break;
        case Step::Commit:
          delivery.document_committed(step.address);
          break;
        case Step::Gone:
          delivery.page_gone();
          break;
      }
    }
  }
  return *log;
}

void expect_answers(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    // Labels any mismatch with the case's sentence.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run(c.steps), c.answers);
  }
}

constexpr const char* OTHER_ADDRESS = "https://site.test/login/";

// Log lines appear in the order pulls are answered, not made. In the pop-up case p1 and p3 are
// answered null at once, while p2, the committed document's first pull, waits until a() is queued
// and so is logged last.
TEST(ScriptDeliveryTest, ScriptsReachTheCurrentDocumentOnceAndInOrder) {
  expect_answers({
      {"scripts queued before the first pull wait for it and go out together, in order",
       {{Step::Commit, ""},
        {Step::Queue, "a()"},
        {Step::Queue, "b('\\\"')"},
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
      {"a commit ends the old document's pulling; it gets nothing more",
       {{Step::Commit, ""},
        {Step::FirstPull, "A"},
        {Step::Commit, "", OTHER_ADDRESS},
        {Step::NextPull, "A"},
        {Step::FirstPull, "B", OTHER_ADDRESS},
        {Step::Queue, "a()"},
        {Step::NextPull, "A"},
        {Step::Queue, "b()"}},
       {"p1 null", "p2 null", R"json(p3 ["a()"])json", "p4 null"}},
      {"a document back from the cache pulls under a new token and takes over again",
       {{Step::Commit, ""},
        {Step::FirstPull, "A"},
        {Step::Commit, "", OTHER_ADDRESS},
        {Step::FirstPull, "B", OTHER_ADDRESS},
        {Step::Commit, ""},
        {Step::FirstPull, "A again"},
        {Step::Queue, "a()"}},
       {"p1 null", "p2 null", R"json(p3 ["a()"])json"}},
      {"a pop-up's first pull takes nothing, before or after the window's page pulls",
       {{Step::Commit, ""},
        {Step::FirstPull, "pop-up", OTHER_ADDRESS},
        {Step::FirstPull, "A"},
        {Step::FirstPull, "pop-up 2"},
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
        {Step::Commit, "", OTHER_ADDRESS},
        {Step::Queue, "a()"},
        {Step::FirstPull, "B", OTHER_ADDRESS}},
       {"p1 null", R"json(p2 ["a()"])json"}},
  });
}

// In the first case p1 takes a() at once; b() is still queued when the commit comes and is gone by
// the time B pulls, so p2 gets only c().
TEST(ScriptDeliveryTest, AScriptNeverReachesADocumentItWasNotGivenFor) {
  expect_answers({
      {"scripts the replaced document had not pulled yet are dropped",
       {{Step::Commit, ""},
        {Step::FirstPull, "A"},
        {Step::Queue, "a()"},
        {Step::Queue, "b()"},
        {Step::Commit, "", OTHER_ADDRESS},
        {Step::FirstPull, "B", OTHER_ADDRESS},
        {Step::Queue, "c()"}},
       {R"json(p1 ["a()"])json", R"json(p2 ["c()"])json"}},
      {"scripts for a document that never pulled are dropped at the next commit",
       {{Step::Commit, ""},
        {Step::Queue, "a()"},
        {Step::Commit, "", OTHER_ADDRESS},
        {Step::FirstPull, "B", OTHER_ADDRESS}},
       {"p1 ended"}},
      {"a page that is gone takes its scripts and its waiting pull with it",
       {{Step::Commit, ""},
        {Step::FirstPull, "A"},
        {Step::Queue, "a()"},
        {Step::Queue, "b()"},
        {Step::Gone, ""},
        {Step::Commit, ""},
        {Step::FirstPull, "B"}},
       {R"json(p1 ["a()"])json", "p2 ended"}},
      {"scripts given while the page is gone are dropped, not kept for the next page",
       {{Step::Commit, ""},
        {Step::FirstPull, "A"},
        {Step::Gone, ""},
        {Step::Queue, "a()"},
        {Step::FirstPull, "A again"},
        {Step::Commit, ""},
        {Step::Queue, "b()"},
        {Step::FirstPull, "B"}},
       {"p1 ended", "p2 null", R"json(p3 ["b()"])json"}},
  });
}

// The fragment case expects a commit at #top to accept a first pull from #row-4 of the same page.
TEST(ScriptDeliveryTest, TheFirstPullBelongsToTheCommittedDocument) {
  expect_answers({
      {"a pull from another address is refused, the committed one's taken",
       {{Step::Commit, ""},
        {Step::FirstPull, "elsewhere", OTHER_ADDRESS},
        {Step::FirstPull, "A"},
        {Step::Queue, "a()"}},
       {"p1 null", R"json(p2 ["a()"])json"}},
      {"the fragment does not count",
       {{Step::Commit, "", "https://site.test/timesheets#top"},
        {Step::FirstPull, "A", "https://site.test/timesheets#row-4"},
        {Step::Queue, "a()"}},
       {R"json(p1 ["a()"])json"}},
  });
}

}  // namespace
}  // namespace dorvale::platform::webkit
