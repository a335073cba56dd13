// The fixture server that imitates the service: how request paths map to files, and what it
// answers over a real connection.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "integration/support/file_descriptor.hpp"
#include "integration/support/fixture_paths.hpp"
#include "integration/support/fixture_server.hpp"
#include "integration/support/temp_dir.hpp"

namespace dorvale::test_support {
namespace {

// Missing parent folders are created first, so nested site paths take one call; the stream is a
// temporary, flushed and closed at the end of the statement.
void write_file(const std::filesystem::path& path, const std::string& content) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

/// A site folder inside a temporary folder, with a file beside the site that must stay
/// out of reach.
class FixtureSiteTest : public ::testing::Test {
 protected:
  // The layout holds pairs that the path cases tell apart: a plain file beside a same-stem .html,
  // a folder beside a same-named page, a non-ASCII name, a folder with no index, and a file one
  // level above the site root.
  void SetUp() override {
    auto temp = TempDir::create("dorvale-fixture-site-");
    ASSERT_TRUE(temp) << temp.error().text;
    temp_.emplace(std::move(temp).value());
    root_ = temp_->path() / "site";
    // Lies outside root_, so any traversal case that resolved would reach this file.
    write_file(temp_->path() / "outside.html", "secret");
    write_file(root_ / "index.html", "<p>home</p>");
    write_file(root_ / "page.html", "<p>page</p>");
    write_file(root_ / "docs" / "index.html", "<p>docs</p>");
    write_file(root_ / "docs" / "guide.txt", "guide");
    write_file(root_ / "both", "plain file");
    write_file(root_ / "both.html", "<p>both</p>");
    write_file(root_ / "folder-and-page" / "index.html", "<p>folder</p>");
    write_file(root_ / "folder-and-page.html", "<p>page beside the folder</p>");
    write_file(root_ / "日本.html", "<p>日本</p>");
    // A folder without index.html, which must resolve to nothing.
    std::filesystem::create_directories(root_ / "empty");
  }

  // Held in an optional because TempDir arrives through a checked Result and is emplaced only
  // after the check passes.
  std::optional<TempDir> temp_;
  std::filesystem::path root_;
};

struct PathCase {
  const char* target;
  const char* served;  // relative to the site folder; nullptr: nothing (404)
};

TEST_F(FixtureSiteTest, MapsRequestTargetsToFiles) {
  // The cases show the rules: query and fragment are dropped; doubled slashes and dot segments
  // collapse; an exact file wins over its .html sibling (both), and a folder index wins over a
  // sibling page (folder-and-page); escapes decode before lookup; any .. segment, even one staying
  // inside, fails, as do bad escapes, NUL and targets not starting with a slash.
  const PathCase cases[] = {
      {"/", "index.html"},
      {"/index.html", "index.html"},
      {"/page", "page.html"},
      {"/page.html", "page.html"},
      {"/page?month=2024-05", "page.html"},
      {"/page#top", "page.html"},
      {"/page?next=/docs#x", "page.html"},
      {"//page", "page.html"},
      {"/./page", "page.html"},
      {"/docs", "docs/index.html"},
      {"/docs/", "docs/index.html"},
      {"/docs/guide.txt?v=2", "docs/guide.txt"},
      {"/both", "both"},
      {"/folder-and-page", "folder-and-page/index.html"},
      {"/%E6%97%A5%E6%9C%AC", "日本.html"},
      {"/p%61ge", "page.html"},
      {"/empty", nullptr},
      {"/missing", nullptr},
      {"/docs/missing.html", nullptr},
      {"", nullptr},
      {"page", nullptr},
      {"http://127.0.0.1/page", nullptr},
      {"/../outside.html", nullptr},
      {"/../outside", nullptr},
      {"/docs/../page", nullptr},
      {"/%2e%2e/outside.html", nullptr},
      {"/%zz", nullptr},
      {"/page%", nullptr},
      {"/page%00", nullptr},
  };
  for (const auto& [target, served] : cases) {
    SCOPED_TRACE(target);
    const auto file = resolve_fixture_file(root_, target);
    if (served == nullptr) {
      // value_or shows the wrongly served path when a case that expects nothing resolves.
      EXPECT_FALSE(file.has_value()) << "served " << file.value_or("");
    } else {
      // Whole paths are compared, so the result must be root_ joined with the relative name, not a
      // canonical or absolute variant.
      EXPECT_EQ(file, std::optional(root_ / served));
    }
  }
}

// Extension matching ignores case (PAGE.HTM, photo.JPG); text types carry the utf-8 charset while
// images and binaries do not, and an unknown or missing extension falls back to octet-stream.
TEST(FixtureContentType, ByExtensionWithCharsetForText) {
  const std::pair<const char*, const char*> cases[] = {
      {"a/index.html", "text/html; charset=utf-8"},
      {"PAGE.HTM", "text/html; charset=utf-8"},
      {"app.js", "text/javascript; charset=utf-8"},
      {"style.css", "text/css; charset=utf-8"},
      {"notes.txt", "text/plain; charset=utf-8"},
      {"latest.json", "application/json; charset=utf-8"},
      {"shot.png", "image/png"},
      {"photo.JPG", "image/jpeg"},
      {"update.bin", "application/octet-stream"},
      {"launcher.desktop", "application/x-desktop"},
      {"no-extension", "application/octet-stream"},
  };
  for (const auto& [file, type] : cases) {
    SCOPED_TRACE(file);
    EXPECT_EQ(content_type_for(file), type);
  }
}

// status_line has no CRLF; headers keep each header's trailing CRLF so searches can anchor on it;
// body is everything after the blank line.
struct HttpAnswer {
  std::string status_line;
  std::string headers;
  std::string body;
};

/// Sends one raw request to 127.0.0.1:port and reads until the server closes.
std::optional<HttpAnswer> exchange(std::uint16_t port, const std::string& request) {
  // SOCK_CLOEXEC keeps the socket out of any child process the test starts.
  FileDescriptor socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Validity is tested together with connect, so a failed socket() also answers nullopt.
  if (!socket.valid() ||
      ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return std::nullopt;
  }
  // MSG_NOSIGNAL makes a send to a closed peer an error instead of SIGPIPE; a short send counts as
  // failure rather than being retried.
  if (::send(socket.get(), request.data(), request.size(), MSG_NOSIGNAL) !=
      static_cast<ssize_t>(request.size())) {
    return std::nullopt;
  }
  std::string received;
  char buffer[4096];
  // Reading ends only when recv returns 0, so the server must close the connection after one
  // answer.
  for (;;) {
    const ssize_t count = ::recv(socket.get(), buffer, sizeof buffer, 0);
    if (count < 0) return std::nullopt;
    if (count == 0) break;
    received.append(buffer, static_cast<std::size_t>(count));
  }
  // An answer lacking either the end of the status line or the blank line after the headers yields
  // nullopt.
  const auto line_end = received.find("\r\n");
  const auto head_end = received.find("\r\n\r\n");
  if (line_end == std::string::npos || head_end == std::string::npos) return std::nullopt;
  // For "HTTP/1.1 200 OK\r\nA: b\r\n\r\nX", line_end is 15 and head_end 21, so headers is
  // substr(17, 6) = "A: b\r\n" and body is "X"; with no headers the two positions match and
  // headers is empty.
  return HttpAnswer{received.substr(0, line_end),
                    received.substr(line_end + 2, head_end - line_end),
                    received.substr(head_end + 4)};
}

TEST_F(FixtureSiteTest, ServesFilesOverHttp) {
  auto server = FixtureServer::start(root_);
  ASSERT_TRUE(server) << server.error().text;
  // The base URL has no trailing slash, so callers append paths that start with a slash.
  EXPECT_EQ(server->base_url(), "http://127.0.0.1:" + std::to_string(server->port()));

  struct Case {
    const char* request_line;
    const char* status_line;
    const char* content_type;
    const char* body;
  };
  // HEAD expects the same content type as GET but an empty body; a .. target gets the same 404 as
  // a missing file, and a method other than GET or HEAD gets 405.
  const Case cases[] = {
      {"GET /page?month=2024-05 HTTP/1.1", "HTTP/1.1 200 OK", "text/html; charset=utf-8",
       "<p>page</p>"},
      {"GET /docs/guide.txt HTTP/1.1", "HTTP/1.1 200 OK", "text/plain; charset=utf-8", "guide"},
      {"GET /%E6%97%A5%E6%9C%AC HTTP/1.1", "HTTP/1.1 200 OK", "text/html; charset=utf-8",
       "<p>日本</p>"},
      {"HEAD /page HTTP/1.1", "HTTP/1.1 200 OK", "text/html; charset=utf-8", ""},
      {"GET /missing HTTP/1.1", "HTTP/1.1 404 Not Found", "text/plain; charset=utf-8",
       "Not Found\n"},
      {"GET /../outside.html HTTP/1.1", "HTTP/1.1 404 Not Found", "text/plain; charset=utf-8",
       "Not Found\n"},
      {"POST /page HTTP/1.1", "HTTP/1.1 405 Method Not Allowed", "text/plain; charset=utf-8",
       "Method Not Allowed\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request_line);
    // Each case opens a fresh connection, and the request ends with the blank line that completes
    // its header block.
    const auto answer = exchange(
        server->port(), std::string(c.request_line) + "\r\nHost: 127.0.0.1\r\nAccept: */*\r\n\r\n");
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->status_line, c.status_line);
    // Including the trailing CRLF makes the match exact, so a type with an extra parameter would
    // not pass.
    EXPECT_NE(answer->headers.find(std::string("Content-Type: ") + c.content_type + "\r\n"),
              std::string::npos)
        << answer->headers;
    EXPECT_EQ(answer->body, c.body);
  }
  // Query parameters turn any file into an attachment, or forbid its page all but the site's
  // own script files.
  struct QueryHeaders {
    const char* request_line;
    bool attachment;
    bool own_scripts_only;
  };
  // Parameters match by exact name and value: xdisposition, disposition=inline and csp=none change
  // nothing, the two parameters combine, a fragment after the query is ignored, and the body stays
  // the file in every case.
  const QueryHeaders query_headers[] = {
      {"GET /docs/guide.txt?disposition=attachment HTTP/1.1", true, false},
      {"GET /docs/guide.txt?a=1&disposition=attachment#top HTTP/1.1", true, false},
      {"GET /docs/guide.txt HTTP/1.1", false, false},
      {"GET /docs/guide.txt?disposition=inline HTTP/1.1", false, false},
      {"GET /docs/guide.txt?xdisposition=attachment HTTP/1.1", false, false},
      {"GET /docs/guide.txt?csp=script-self HTTP/1.1", false, true},
      {"GET /docs/guide.txt?csp=script-self&disposition=attachment HTTP/1.1", true, true},
      {"GET /docs/guide.txt?csp=none HTTP/1.1", false, false},
  };
  for (const auto& q : query_headers) {
    SCOPED_TRACE(q.request_line);
    const auto answer =
        exchange(server->port(), std::string(q.request_line) + "\r\nHost: 127.0.0.1\r\n\r\n");
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->body, "guide");
    // The filename in the header is the file's last path component.
    EXPECT_EQ(answer->headers.find("Content-Disposition: attachment; filename=\"guide.txt\"\r\n") !=
                  std::string::npos,
              q.attachment)
        << answer->headers;
    EXPECT_EQ(
        answer->headers.find("Content-Security-Policy: script-src 'self'\r\n") != std::string::npos,
        q.own_scripts_only)
        << answer->headers;
  }

  // Query parameters that answer without the file: no content, or a redirect.
  struct Special {
    const char* request_line;
    const char* status_line;
    const char* location;  // the Location header's line, or nothing
  };
  // status and redirect answer even for a missing file; a redirect value keeps its own query, so
  // /page?month=5 becomes the Location, while status=200 and unknown names fall through to the
  // file.
  const Special specials[] = {
      {"GET /page?status=204 HTTP/1.1", "HTTP/1.1 204 No Content", nullptr},
      {"GET /missing?a=1&status=204 HTTP/1.1", "HTTP/1.1 204 No Content", nullptr},
      {"GET /page?redirect=/docs/guide.txt HTTP/1.1", "HTTP/1.1 302 Found",
       "Location: /docs/guide.txt\r\n"},
      {"GET /missing?redirect=/page?month=5 HTTP/1.1", "HTTP/1.1 302 Found",
       "Location: /page?month=5\r\n"},
      {"GET /page?status=200 HTTP/1.1", "HTTP/1.1 200 OK", nullptr},
      {"GET /page?xredirect=/elsewhere HTTP/1.1", "HTTP/1.1 200 OK", nullptr},
  };
  for (const auto& special : specials) {
    SCOPED_TRACE(special.request_line);
    const auto answer =
        exchange(server->port(), std::string(special.request_line) + "\r\nHost: x\r\n\r\n");
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->status_line, special.status_line);
    EXPECT_EQ(answer->headers.find("Location:") != std::string::npos, special.location != nullptr)
        << answer->headers;
    if (special.location != nullptr) {
      EXPECT_NE(answer->headers.find(special.location), std::string::npos) << answer->headers;
    }
    // Only the 200 answers carry the page; the 204 and 302 answers have empty bodies.
    if (std::string_view(special.status_line).ends_with("200 OK")) {
      EXPECT_EQ(answer->body, "<p>page</p>");
    } else {
      EXPECT_EQ(answer->body, "");
    }
  }

  // HEAD announces the length of the body that GET would send.
  const auto head = exchange(server->port(), "HEAD /page HTTP/1.1\r\nHost: x\r\n\r\n");
  ASSERT_TRUE(head.has_value());
  // 11 is the byte length of "<p>page</p>", so HEAD reports the GET length while sending no body.
  EXPECT_NE(head->headers.find("Content-Length: 11\r\n"), std::string::npos) << head->headers;
}

}  // namespace
}  // namespace dorvale::test_support
