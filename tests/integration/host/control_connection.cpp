/*
 * Serves one control-channel client over GIO: it reads newline-terminated request lines
 * asynchronously, passes each non-empty line to handle_request_line, and queues the answers to be
 * written one at a time. Each pending read or write keeps the connection alive through a heap-held
 * shared_ptr passed as the callback's user data. Answers capture only a weak_ptr, so an answer
 * that arrives after the connection is gone is dropped. Answers are moved back to the context
 * captured at construction before send touches the queue, and close cancels whatever is pending.
 */
#include "integration/host/control_connection.hpp"

#include <functional>
#include <string_view>
#include <utility>

#include "integration/host/control_requests.hpp"

namespace dorvale::test_host {

namespace {

using test_support::adopt;
using test_support::GErrorPtr;
using test_support::GMemoryPtr;

using SelfHolder = std::shared_ptr<ControlConnection>;

/// GLib callbacks carry one pointer: each pending operation owns a reference to its
/// connection through a holder that the callback takes back.
gpointer hold(SelfHolder self) { return std::make_unique<SelfHolder>(std::move(self)).release(); }

// Each callback calls this once, so the reference taken by hold is released when that callback
// returns.
std::unique_ptr<SelfHolder> take_back(gpointer holder) {
  return std::unique_ptr<SelfHolder>(static_cast<SelfHolder*>(holder));
}

/// Runs `fn` on `context`: at once when the calling thread owns it, otherwise queued there.
void run_on_context(GMainContext* context, std::function<void()> fn) {
  // Running inline when this thread owns the context means a request answered at once is queued
  // before the next read starts.
  if (g_main_context_is_owner(context)) {
    fn();
    return;
  }
  using Task = std::function<void()>;
  // The destroy notify frees the heap-held task whether or not it ran, and G_SOURCE_REMOVE makes
  // it run at most once.
  g_main_context_invoke_full(
      context, G_PRIORITY_DEFAULT,
      [](gpointer task) -> gboolean {
        (*static_cast<Task*>(task))();
        return G_SOURCE_REMOVE;
      },
      std::make_unique<Task>(std::move(fn)).release(),
      [](gpointer task) { std::unique_ptr<Task> owned(static_cast<Task*>(task)); });
}

}  // namespace

// context_ is the thread-default context at construction, the one the incoming-connection callback
// runs on; answers from other threads are posted back to it.
ControlConnection::ControlConnection(std::shared_ptr<platform::AppHandle> app,
                                     test_support::GObjectPtr<GSocketConnection> connection)
    : app_(std::move(app)),
      connection_(std::move(connection)),
      input_(adopt(
          g_data_input_stream_new(g_io_stream_get_input_stream(G_IO_STREAM(connection_.get()))))),
      cancellable_(adopt(g_cancellable_new())),
      context_(g_main_context_ref_thread_default()) {
  // Lines split on '\n' only; on_line strips a trailing '\r' so CRLF clients work too.
  g_data_input_stream_set_newline_type(input_.get(), G_DATA_STREAM_NEWLINE_TYPE_LF);
}

void ControlConnection::start() { read_next(); }

void ControlConnection::close() {
  // A second close does nothing; cancelling makes the pending read and write callbacks finish with
  // an error, which ends their chains.
  if (closed_) return;
  closed_ = true;
  g_cancellable_cancel(cancellable_.get());
  g_io_stream_close(G_IO_STREAM(connection_.get()), nullptr, nullptr);
}

void ControlConnection::read_next() {
  if (closed_) return;
  g_data_input_stream_read_line_async(input_.get(), G_PRIORITY_DEFAULT, cancellable_.get(),
                                      &ControlConnection::on_line, hold(shared_from_this()));
}

void ControlConnection::on_line(GObject* source, GAsyncResult* result, gpointer holder) {
  const auto self = take_back(holder);
  GError* raw_error = nullptr;
  gsize length = 0;
  const GMemoryPtr<char> line(g_data_input_stream_read_line_finish(G_DATA_INPUT_STREAM(source),
                                                                   result, &length, &raw_error));
  const GErrorPtr error(raw_error);
  ControlConnection& connection = **self;
  // A null line covers end of stream, read errors and cancellation; an empty line is non-null and
  // handled below.
  if (!line) {
    // The client is gone (end of stream) or the server is stopping.
    connection.close();
    return;
  }
  std::string_view text(line.get(), length);
  if (text.ends_with('\r')) text.remove_suffix(1);
  // Blank lines are skipped, but reading still continues.
  if (!text.empty()) {
    // The evaluation may settle after the client has gone; a weak reference keeps the answer from
    // holding the connection alive.
    std::weak_ptr<ControlConnection> weak = *self;
    handle_request_line(*connection.app_, text, [weak](platform::Json response) {
      const auto alive = weak.lock();
      if (!alive) return;
      run_on_context(alive->context_.get(),
                     [alive, response = std::move(response)] { alive->send(response); });
    });
  }
  // The next read starts without waiting for the answer, so a slow evaluation can be answered
  // after later requests.
  connection.read_next();
}

void ControlConnection::send(const platform::Json& response) {
  if (closed_) return;
  outgoing_.push_back(response.dump() + "\n");
  // Only one write is in flight at a time; the queue keeps answers in the order send received
  // them.
  if (!writing_) write_next();
}

void ControlConnection::write_next() {
  if (closed_ || outgoing_.empty()) {
    writing_ = false;
    return;
  }
  writing_ = true;
  // data points into the front element; deque push_back keeps references to existing elements
  // valid, and the element is popped only after its write completes.
  const std::string& data = outgoing_.front();
  g_output_stream_write_all_async(g_io_stream_get_output_stream(G_IO_STREAM(connection_.get())),
                                  data.data(), data.size(), G_PRIORITY_DEFAULT, cancellable_.get(),
                                  &ControlConnection::on_written, hold(shared_from_this()));
}

void ControlConnection::on_written(GObject* source, GAsyncResult* result, gpointer holder) {
  const auto self = take_back(holder);
  GError* raw_error = nullptr;
  const bool written =
      g_output_stream_write_all_finish(G_OUTPUT_STREAM(source), result, nullptr, &raw_error);
  const GErrorPtr error(raw_error);
  ControlConnection& connection = **self;
  // A failed or cancelled write closes the connection, so nothing queued is written afterwards.
  if (!written) {
    connection.close();
    return;
  }
  connection.outgoing_.pop_front();
  connection.write_next();
}

}  // namespace dorvale::test_host
