#pragma once

#include <gio/gio.h>

#include <deque>
#include <memory>
#include <string>

#include "integration/support/gobject_ptr.hpp"
#include "platform/app_handle.hpp"
#include "platform/json.hpp"

namespace dorvale::test_host {

/// One client of the control channel: reads request lines and writes answer lines, in the
/// order in which the answers become ready. Lives while a read, a write or an evaluation
/// still needs it.
class ControlConnection : public std::enable_shared_from_this<ControlConnection> {
 public:
  ControlConnection(std::shared_ptr<platform::AppHandle> app,
                    test_support::GObjectPtr<GSocketConnection> connection);
  ControlConnection(const ControlConnection&) = delete;
  ControlConnection& operator=(const ControlConnection&) = delete;

  /// Starts reading requests.
  void start();
  /// Stops reading and writing; pending operations end with a cancellation.
  void close();

 private:
  void read_next();
  static void on_line(GObject* source, GAsyncResult* result, gpointer holder);
  void send(const platform::Json& response);
  void write_next();
  static void on_written(GObject* source, GAsyncResult* result, gpointer holder);

  std::shared_ptr<platform::AppHandle> app_;
  test_support::GObjectPtr<GSocketConnection> connection_;
  test_support::GObjectPtr<GDataInputStream> input_;
  test_support::GObjectPtr<GCancellable> cancellable_;
  test_support::GMainContextPtr context_;
  std::deque<std::string> outgoing_;
  bool writing_ = false;
  bool closed_ = false;
};

}  // namespace dorvale::test_host
