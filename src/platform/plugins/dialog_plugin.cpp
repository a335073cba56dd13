#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/gobject_ptr.hpp"
#include "platform/plugins/plugin_args.hpp"
#include "platform/plugins/plugins.hpp"
#include "platform/plugins/window_lookup.hpp"

namespace dorvale::platform::plugins {
namespace {

/// A shown folder picker and the call that waits for it. The "response" handler owns it: it
/// keeps the dialog alive until the user answers.
struct PendingPicker {
  GObjectPtr<GtkFileChooserNative> dialog;
  Responder responder;
  gulong response_handler = 0;
};

/// The chosen folder's local path, or an error when it has none.
Result<std::string> chosen_folder(GtkFileChooser* chooser) {
  const GObjectPtr<GFile> folder(gtk_file_chooser_get_file(chooser));
  if (!folder) return Error{"no folder was chosen"};
  const GCharPtr path(g_file_get_path(folder.get()));
  if (!path) return Error{"the chosen folder is not a local folder"};
  return std::string(path.get());
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto& pending = *static_cast<PendingPicker*>(data);
  if (response == GTK_RESPONSE_ACCEPT) {
    auto folder = chosen_folder(GTK_FILE_CHOOSER(dialog));
    if (folder) {
      pending.responder.resolve(std::move(folder).value());
    } else {
      pending.responder.reject(folder.error().text);
    }
  } else {
    pending.responder.resolve(nullptr);  // cancelled or closed
  }
  // Releases the handler's data and with it the dialog; `pending` is gone after this.
  g_signal_handler_disconnect(dialog, pending.response_handler);
}

void free_pending(gpointer data, GClosure* /*closure*/) {
  const std::unique_ptr<PendingPicker> pending(static_cast<PendingPicker*>(data));
}

/// The folder picker: a desktop-native chooser in folder mode, modal to the calling window.
/// It answers the chosen folder's path, or null when the user cancels. The main loop keeps
/// running while it is shown.
class DialogPlugin final : public Plugin {
 public:
  std::string name() const override { return "dialog"; }

  void handle(const std::string& operation, Invocation invocation) override {
    if (operation != "open") {
      invocation.responder.reject(unknown_operation(name(), operation));
      return;
    }
    auto options = read_options(invocation.args, operation);
    if (!options) {
      invocation.responder.reject(options.error().text);
      return;
    }
    open_picker(options.value(), invocation.window_label, std::move(invocation.responder));
  }

 private:
  struct Options {
    std::optional<std::string> title;
    std::optional<std::string> default_path;
  };

  static Result<Options> read_options(const Json& args, const std::string& operation) {
    auto title = optional_string_arg(args, "title", operation);
    if (!title) return title.error();
    auto directory = bool_arg(args, "directory", operation, false);
    if (!directory) return directory.error();
    auto multiple = bool_arg(args, "multiple", operation, false);
    if (!multiple) return multiple.error();
    auto default_path = optional_string_arg(args, "defaultPath", operation);
    if (!default_path) return default_path.error();
    if (!directory.value()) {
      return Error{invalid_args("directory", operation, "only folders can be picked")};
    }
    if (multiple.value()) {
      return Error{invalid_args("multiple", operation, "only one folder can be picked")};
    }
    return Options{std::move(title).value(), std::move(default_path).value()};
  }

  static void open_picker(const Options& options, const std::string& window_label,
                          Responder responder) {
    GtkWindow* parent = find_shown_window(window_label);
    auto pending = std::make_unique<PendingPicker>();
    pending->dialog.reset(
        gtk_file_chooser_native_new(options.title ? options.title->c_str() : nullptr, parent,
                                    GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, nullptr, nullptr));
    pending->responder = std::move(responder);
    GtkNativeDialog* dialog = GTK_NATIVE_DIALOG(pending->dialog.get());
    gtk_native_dialog_set_modal(dialog, TRUE);
    if (options.default_path && !options.default_path->empty()) {
      // A start folder that does not exist is no failure: the picker starts at its default.
      gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), options.default_path->c_str());
    }
    PendingPicker* handler_data = pending.get();
    handler_data->response_handler =
        g_signal_connect_data(dialog, "response", G_CALLBACK(on_response), pending.release(),
                              &free_pending, GConnectFlags{});
    gtk_native_dialog_show(dialog);
  }
};

}  // namespace

std::unique_ptr<Plugin> make_dialog_plugin() { return std::make_unique<DialogPlugin>(); }

}  // namespace dorvale::platform::plugins
