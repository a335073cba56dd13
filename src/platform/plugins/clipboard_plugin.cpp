#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "platform/plugins/plugin_args.hpp"
#include "platform/plugins/plugins.hpp"

namespace dorvale::platform::plugins {
namespace {

/// Writes text to the desktop clipboard (the CLIPBOARD selection). Runs on the main thread,
/// where plugin calls arrive.
class ClipboardPlugin final : public Plugin {
 public:
  std::string name() const override { return "clipboard"; }

  void handle(const std::string& operation, Invocation invocation) override {
    if (operation != "write_text") {
      invocation.responder.reject(unknown_operation(name(), operation));
      return;
    }
    auto text = string_arg(invocation.args, "text", operation);
    if (!text) {
      invocation.responder.reject(text.error().text);
      return;
    }
    if (text->size() > static_cast<std::size_t>(G_MAXINT)) {
      invocation.responder.reject("the text is too long for the clipboard");
      return;
    }
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    if (clipboard == nullptr) {
      invocation.responder.reject("the clipboard is not available");
      return;
    }
    gtk_clipboard_set_text(clipboard, text->data(), static_cast<gint>(text->size()));
    // Hand the text to the desktop's clipboard manager, if there is one, so that it stays
    // on the clipboard after the application has ended.
    gtk_clipboard_set_can_store(clipboard, nullptr, 0);
    gtk_clipboard_store(clipboard);
    invocation.responder.resolve(nullptr);
  }
};

}  // namespace

std::unique_ptr<Plugin> make_clipboard_plugin() { return std::make_unique<ClipboardPlugin>(); }

}  // namespace dorvale::platform::plugins
