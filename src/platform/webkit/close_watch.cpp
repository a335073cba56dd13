#include "platform/webkit/close_watch.hpp"

#include <utility>

namespace dorvale::platform::webkit {

CloseWatch::CloseWatch(WebKitWebView* view, std::function<void()> close_without_page)
    : view_(view),
      close_without_page_(std::move(close_without_page)),
      dialogs_(view),
      responsive_signal_(view, "notify::is-web-process-responsive",
                         G_CALLBACK(&CloseWatch::on_responsive_changed), this) {}

CloseWatch::~CloseWatch() { stop(); }

void CloseWatch::stop() {
  reset();
  responsive_signal_.disconnect();
  dialogs_.disconnect();
}

void CloseWatch::reset() {
  pending_ = false;
  overdue_ = false;
  timer_.stop();
}

std::uint64_t CloseWatch::request_handed_to_page() {
  const std::uint64_t request = ++latest_request_;
  if (!pending_) {
    pending_ = true;
    overdue_ = false;
    timer_.start(kCloseAnswerDeadline, [this] { deadline_passed(); });
    return request;
  }
  // Asked again while the page holds the first request: look at the page now.
  if (overdue_) check_overdue_page();
  return request;
}

void CloseWatch::page_kept_window(std::uint64_t request) {
  if (!pending_ || request != latest_request_) return;
  reset();
}

void CloseWatch::web_process_gone() {
  // Nothing is left that could answer.
  if (pending_) close_without_page();
}

void CloseWatch::deadline_passed() {
  overdue_ = true;
  check_overdue_page();
}

void CloseWatch::check_overdue_page() {
  if (!pending_ || !overdue_) return;
  if (dialogs_.any()) {
    // The page waits for its user, who may take their time; once the dialog is answered the
    // page is looked at again.
    timer_.start(kCloseDialogRecheck, [this] { check_overdue_page(); });
    return;
  }
  timer_.stop();
  if (!webkit_web_view_get_is_web_process_responsive(view_)) {
    close_without_page();
    return;
  }
  // WebKit looks at a web process's responsiveness only when it waits for an answer, and a
  // stop request is one it waits for: a process that does not answer within WebKit's own time
  // limit is reported unresponsive (see on_responsive_changed). The page is closing, so
  // stopping what it still loads costs nothing.
  webkit_web_view_stop_loading(view_);
}

void CloseWatch::on_responsive_changed(GObject*, GParamSpec*, gpointer self) {
  auto& watch = *static_cast<CloseWatch*>(self);
  if (!watch.pending_ || !watch.overdue_) return;
  if (webkit_web_view_get_is_web_process_responsive(watch.view_)) return;
  // WebKit does not time a page that waits in its own dialog; such a page is looked at again
  // once the dialog is answered.
  if (watch.dialogs_.any()) {
    watch.check_overdue_page();
    return;
  }
  watch.close_without_page();
}

void CloseWatch::close_without_page() {
  const auto close = close_without_page_;
  stop();
  close();
}

}  // namespace dorvale::platform::webkit
