// The floor of the start-up benchmark: one GtkWindow holding one WebKitWebView that loads a page
// from disk, plus one script-message handler with reply that answers at once. Nothing else.
//
// usage: bench_bare_window PAGE.html
//
// The benchmark drives it the way it drives the test host's control channel: one JSON request
// per line on standard input, {"id": n, "op": "eval", "script": "..."}, runs the script as the
// body of an async function in the page and writes {"id": n, "ok": true, "value": ...} (or
// {"id": n, "ok": false, "error": "..."}) as one line on standard output. The window closes
// when standard input ends.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/gobject_ptr.hpp"

namespace {

using dorvale::platform::adopt;
using dorvale::platform::GErrorPtr;
using dorvale::platform::GObjectPtr;
using dorvale::platform::retain_sink;
using dorvale::platform::take_string;
using Json = nlohmann::json;

constexpr int WINDOW_WIDTH = 1100;  // the size of the application's main window
constexpr int WINDOW_HEIGHT = 720;
constexpr const char* HANDLER_NAME = "bench";
constexpr int EXIT_BAD_ARGUMENTS = 2;

struct GIOChannelUnref {
  void operator()(GIOChannel* channel) const { g_io_channel_unref(channel); }
};
using GIOChannelPtr = std::unique_ptr<GIOChannel, GIOChannelUnref>;

void write_answer(const Json& answer) {
  const std::string line = answer.dump() + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

/// One evaluation on its way: the id its answer carries.
struct Evaluation {
  Json id;
};

void evaluation_done(GObject* source, GAsyncResult* result, gpointer user_data) {
  const std::unique_ptr<Evaluation> evaluation(static_cast<Evaluation*>(user_data));
  GError* raw_error = nullptr;
  const auto value = adopt(webkit_web_view_call_async_javascript_function_finish(
      WEBKIT_WEB_VIEW(source), result, &raw_error));
  const GErrorPtr error(raw_error);
  if (!value) {
    write_answer({{"id", evaluation->id},
                  {"ok", false},
                  {"error", error ? error->message : "the script failed"}});
    return;
  }
  const std::string json =
      jsc_value_is_undefined(value.get()) ? "null" : take_string(jsc_value_to_json(value.get(), 0));
  Json parsed = Json::parse(json.empty() ? std::string("null") : json, nullptr, false);
  if (parsed.is_discarded()) {
    write_answer({{"id", evaluation->id}, {"ok", false}, {"error", "value is not JSON: " + json}});
    return;
  }
  write_answer({{"id", evaluation->id}, {"ok", true}, {"value", std::move(parsed)}});
}

void handle_request(WebKitWebView* view, const std::string& line) {
  const Json request = Json::parse(line, nullptr, false);
  const Json id = request.is_object() ? request.value("id", Json(nullptr)) : Json(nullptr);
  if (!request.is_object() || request.value("op", "") != "eval" || !request.contains("script") ||
      !request["script"].is_string()) {
    write_answer({{"id", id}, {"ok", false}, {"error", "a request is {id, op: eval, script}"}});
    return;
  }
  const std::string script = request["script"].get<std::string>();
  webkit_web_view_call_async_javascript_function(
      view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr, nullptr,
      &evaluation_done,
      std::make_unique<Evaluation>(Evaluation{id}).release());  // evaluation_done takes it back
}

/// The window's request reader: the view it evaluates in and its watch on standard input.
struct RequestReader {
  WebKitWebView* view = nullptr;
  guint watch = 0;
};

gboolean on_request_line(GIOChannel* channel, GIOCondition, gpointer data) {
  auto& reader = *static_cast<RequestReader*>(data);
  gchar* raw_line = nullptr;
  gsize length = 0;
  const GIOStatus status = g_io_channel_read_line(channel, &raw_line, &length, nullptr, nullptr);
  const std::string line = take_string(raw_line);
  if (status == G_IO_STATUS_AGAIN) return G_SOURCE_CONTINUE;
  if (status != G_IO_STATUS_NORMAL) {
    reader.watch = 0;
    gtk_main_quit();
    return G_SOURCE_REMOVE;
  }
  handle_request(reader.view, line);
  return G_SOURCE_CONTINUE;
}

gboolean on_message_with_reply(WebKitUserContentManager*, JSCValue* message,
                               WebKitScriptMessageReply* reply, gpointer) {
  const auto answer = adopt(jsc_value_new_string(jsc_value_get_context(message), "{}"));
  webkit_script_message_reply_return_value(reply, answer.get());
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bench_bare_window PAGE.html\n");
    return EXIT_BAD_ARGUMENTS;
  }
  GErrorPtr uri_error;
  GError* raw_error = nullptr;
  const std::string uri = take_string(g_filename_to_uri(argv[1], nullptr, &raw_error));
  uri_error.reset(raw_error);
  if (uri.empty()) {
    std::fprintf(stderr, "%s\n", uri_error ? uri_error->message : "not an absolute path");
    return EXIT_BAD_ARGUMENTS;
  }
  gtk_init(&argc, &argv);

  const auto window = retain_sink(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_default_size(GTK_WINDOW(window.get()), WINDOW_WIDTH, WINDOW_HEIGHT);
  g_signal_connect(window.get(), "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  const auto view = retain_sink(webkit_web_view_new());
  WebKitUserContentManager* content =
      webkit_web_view_get_user_content_manager(WEBKIT_WEB_VIEW(view.get()));
  g_signal_connect(content, "script-message-with-reply-received::bench",
                   G_CALLBACK(on_message_with_reply), nullptr);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, HANDLER_NAME,
                                                                         nullptr);
  gtk_container_add(GTK_CONTAINER(window.get()), view.get());
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view.get()), uri.c_str());
  gtk_widget_show_all(window.get());

  const GIOChannelPtr input(g_io_channel_unix_new(fileno(stdin)));
  RequestReader reader{WEBKIT_WEB_VIEW(view.get())};
  reader.watch = g_io_add_watch(input.get(), static_cast<GIOCondition>(G_IO_IN | G_IO_HUP),
                                &on_request_line, &reader);
  gtk_main();
  if (reader.watch != 0) g_source_remove(reader.watch);
  return 0;
}
