#pragma once

#include <gio/gio.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "platform/gobject_ptr.hpp"

// A tiny HTTP server on 127.0.0.1 for outside pages: fixed pages by path, served from the
// service's own worker threads.
namespace dorvale::platform::testing {

/// One fixed answer: an HTML page unless told otherwise. Implicit from text, so that plain
/// pages are written as their HTML.
struct TestPage {
  TestPage(const char* html) : body(html) {}
  TestPage(std::string html) : body(std::move(html)) {}
  TestPage(std::string status_line, std::string type, std::string extra_headers,
           std::string content)
      : status(std::move(status_line)),
        content_type(std::move(type)),
        headers(std::move(extra_headers)),
        body(std::move(content)) {}

  std::string status = "200 OK";
  std::string content_type = "text/html; charset=utf-8";
  std::string headers;  // each line ends in CRLF
  std::string body;
};

class TestHttpServer {
 public:
  /// Serves `pages` (path -> answer) on a free port; any other path answers 404.
  explicit TestHttpServer(std::map<std::string, TestPage> pages);
  ~TestHttpServer();
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  /// "http://127.0.0.1:<port>"
  const std::string& origin() const { return origin_; }
  /// "http://localhost:<port>": the same server under another host name.
  const std::string& other_origin() const { return other_origin_; }
  /// How many requests asked for `path`.
  int hits(const std::string& path) const;

 private:
  struct Site {
    std::map<std::string, TestPage> pages;  // read-only while serving
    mutable std::mutex mutex;
    std::map<std::string, int> hits;
  };
  static gboolean serve(GThreadedSocketService* service, GSocketConnection* connection,
                        GObject* source, gpointer site);

  std::shared_ptr<Site> site_;
  std::string origin_;
  std::string other_origin_;
  GObjectPtr<GSocketService> service_;
};

}  // namespace dorvale::platform::testing
