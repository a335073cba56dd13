#include "platform/webkit/backend.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "platform/webkit/app_scheme.hpp"
#include "platform/webkit/content_policy.hpp"
#include "platform/webkit/web_storage.hpp"

namespace dorvale::platform::webkit {
namespace {

/// Where one call's answer goes: the reply kept by the calling window under `id`. A responder
/// dropped unanswered lets the window drop the reply (the page then hears that the call ended).
struct ReplyTicket {
  std::shared_ptr<MainThread> main;
  std::weak_ptr<WebWindow> window;
  std::uint64_t id = 0;
  std::atomic<bool> answered{false};

  ReplyTicket(std::shared_ptr<MainThread> main_thread, std::weak_ptr<WebWindow> owner,
              std::uint64_t reply_id)
      : main(std::move(main_thread)), window(std::move(owner)), id(reply_id) {}
  ReplyTicket(const ReplyTicket&) = delete;
  ReplyTicket& operator=(const ReplyTicket&) = delete;

  ~ReplyTicket() {
    if (answered) return;
    main->post([target = window, reply_id = id] {
      if (const auto alive = target.lock()) alive->drop_reply(reply_id);
    });
  }

  void send(bool ok, const Json& value) {
    answered = true;
    main->post([target = window, reply_id = id, envelope = reply_envelope(ok, value)] {
      if (const auto alive = target.lock()) alive->answer(reply_id, envelope);
    });
  }
};

}  // namespace

Result<std::unique_ptr<Backend>> Backend::build(BackendParts parts, AppContext context) {
  // A blank window on some GPU stacks comes from the DMA-BUF renderer; a value the user set
  // is kept.
  g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
  if (!gtk_init_check(nullptr, nullptr)) {
    return Error{"cannot start GTK: no display is available"};
  }
  auto backend = std::make_unique<Backend>(std::move(parts), std::move(context));
  if (auto started = backend->start(); !started) return started.error();
  return backend;
}

Backend::Backend(BackendParts parts, AppContext context)
    : main_(MainThread::create()),
      context_(std::move(context)),
      plugins_(std::move(parts.plugins)),
      on_window_event_(std::move(parts.on_window_event)),
      command_handler_(std::move(parts.command_handler)),
      core_(std::make_shared<AppCore>(main_, std::move(parts.states), context_.config)) {
  core_->attach(this);
}

Backend::~Backend() {
  // The application is ending: windows go without events, waiting threads wake up, the run
  // time stops (its tasks' waits end and their transfers abort; tasks that still run are not
  // waited for), and then the plugins and the web context go.
  ending_ = true;
  blocked_closes_.reset();
  core_->detach();
  main_->close();
  for (auto& [label, entry] : windows_) {
    core_->unregister_window(label);
    entry.handle->mark_closed();
    entry.window->close_now();
  }
  windows_.clear();
  for (const auto& popup : popups_.take_all()) popup->close_now();
  if (GdkDisplay* display = gdk_display_get_default()) gdk_display_flush(display);
  core_->take_workers().reset();
  plugins_.clear();
  download_signal_.disconnect();
  web_context_.reset();
}

Result<void> Backend::start() {
  blocked_closes_.emplace(
      [this](GtkWindow* toplevel, GtkWidget* modal) { request_blocked_close(toplevel, modal); });
  if (auto created = create_web_context(); !created) return created;
  if (auto icon = set_default_icon(); !icon) return icon;
  for (const auto& plugin : plugins_) {
    if (auto initialized = plugin->initialize(*core_, context_); !initialized) {
      return Error{"plugin " + plugin->name() + " failed to start: " + initialized.error().text};
    }
  }
  for (const auto& config : context_.config.windows) {
    WindowSpec spec;
    spec.label = config.label;
    spec.url = WindowUrl::app(config.page);
    spec.title = config.title;
    spec.width = config.width;
    spec.height = config.height;
    spec.min_width = config.min_width;
    spec.min_height = config.min_height;
    spec.visible = config.visible;
    spec.resizable = config.resizable;
    if (auto created = create_window(std::move(spec)); !created) return created.error();
  }
  return success();
}

Result<void> Backend::create_web_context() {
  const std::string home = home_folder(std::getenv("HOME"));
  auto dirs = web_storage_dirs(std::getenv("XDG_DATA_HOME"), std::getenv("XDG_CACHE_HOME"),
                               home.c_str(), context_.config.package.identifier);
  if (!dirs) return dirs.error();
  const std::string data = dirs->data.string();
  const std::string cache = dirs->cache.string();
  const auto manager = adopt(webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
  // The service's login lives in its cookies: keep them across runs.
  const std::string cookies = (dirs->data / "cookies.sqlite").string();
  webkit_cookie_manager_set_persistent_storage(
      webkit_website_data_manager_get_cookie_manager(manager.get()), cookies.c_str(),
      WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  web_context_ = adopt(webkit_web_context_new_with_website_data_manager(manager.get()));
  register_app_scheme(web_context_.get(), context_.assets);
  // The application writes only its own files: no page, in any window, downloads one.
  download_signal_ = refuse_downloads(web_context_.get());
  return success();
}

Result<void> Backend::set_default_icon() {
  const auto& rgba = context_.default_icon_rgba;
  if (rgba.empty()) return success();
  const int width = context_.default_icon_width;
  const int height = context_.default_icon_height;
  if (width <= 0 || height <= 0 ||
      rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    return Error{"the default window icon's pixels do not match its size"};
  }
  const GBytesPtr bytes(g_bytes_new(rgba.data(), rgba.size()));
  const auto pixbuf = adopt(gdk_pixbuf_new_from_bytes(bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8,
                                                      width, height, width * 4));
  gtk_window_set_default_icon(pixbuf.get());
  return success();
}

Result<WindowPtr> Backend::create_window(WindowSpec spec) {
  if (spec.label.empty()) return Error{"a window label must not be empty"};
  if (windows_.contains(spec.label)) {
    return Error{"a window with label `" + spec.label + "` already exists"};
  }
  const bool app_page = spec.url.kind == WindowUrl::Kind::App;
  const std::string url =
      app_page ? app_page_url(spec.url.value, context_.config.dev_server_url) : spec.url.value;
  if (!g_uri_is_valid(url.c_str(), G_URI_FLAGS_NONE, nullptr)) {
    return Error{"invalid URL: " + url};
  }
  // Outside pages never see the bridge: it lives in a script world of its own there.
  auto window =
      std::make_shared<WebWindow>(static_cast<WindowOwner&>(*this), main_, web_context_.get(), spec,
                                  app_page ? WindowContent::AppPages : WindowContent::OutsidePages,
                                  context_.config.dev_server_url);
  auto handle = std::make_shared<WindowHandle>(spec.label, main_, window);
  windows_.emplace(spec.label, Entry{window, handle});
  core_->register_window(spec.label, handle);
  // Only the windows of the application's pages may load its files.
  if (app_page) admit_app_pages(window->view());
  if (auto loaded = window->load(url); !loaded) return loaded.error();
  return WindowPtr(handle);
}

void Backend::emit(std::string_view event, const Json& payload,
                   std::optional<std::string_view> label) {
  const std::string script = event_delivery_script(event, payload);
  for (const auto& [window_label, entry] : windows_) {
    if (label && *label != window_label) continue;
    entry.window->evaluate(script);
  }
}

Backend::Entry* Backend::entry_of(const WebWindow& window) {
  const auto found = windows_.find(window.label());
  if (found == windows_.end() || found->second.window.get() != &window) return nullptr;
  return &found->second;
}

void Backend::notify(WindowHandle& handle, WindowEventKind kind) {
  if (on_window_event_ && !ending_) on_window_event_(*core_, handle, WindowEvent{kind});
}

void Backend::request_close(WebWindow& window) {
  Entry* entry = entry_of(window);
  if (entry == nullptr || !window.is_open()) return;
  const auto keep_window = entry->window;
  const auto keep_handle = entry->handle;
  notify(*keep_handle, WindowEventKind::CloseRequested);
  if (!window.is_open()) return;  // the handler removed it
  constexpr std::string_view kCloseRequested = "window:close-requested";
  if (window.listeners().has(kCloseRequested)) {
    const std::uint64_t request = window.close_request_handed_to_page();
    // A page that was already overdue with an earlier request and no longer answers has just
    // lost its window.
    if (!window.is_open()) return;
    window.evaluate(event_delivery_script(kCloseRequested, Json{{"request", request}}));
    return;
  }
  destroy_window(window);
}

void Backend::request_blocked_close(GtkWindow* toplevel, GtkWidget* modal) {
  for (const auto& [label, entry] : windows_) {
    if (!entry.window->is_toplevel(toplevel)) continue;
    const auto keep_window = entry.window;
    // The user asked for the whole window to go, the dialog that is modal to it with it: it
    // ends as if the user had closed it (the folder picker answers that nothing was chosen),
    // and the close request goes on as if no dialog had held it back.
    if (GTK_IS_DIALOG(modal) && gtk_window_get_transient_for(GTK_WINDOW(modal)) == toplevel) {
      gtk_dialog_response(GTK_DIALOG(modal), GTK_RESPONSE_DELETE_EVENT);
    }
    request_close(*keep_window);
    return;
  }
}

void Backend::destroy_window(WebWindow& window) {
  Entry* entry = entry_of(window);
  if (entry == nullptr) return;
  Entry removed = std::move(*entry);
  windows_.erase(removed.window->label());
  core_->unregister_window(removed.window->label());
  removed.handle->mark_closed();
  removed.window->close_now();
  // The pop-ups of its pages go with it.
  close_popups_of(removed.window->label());
  // The GTK and WebKit objects go on a later turn of the loop: this may run inside one of the
  // window's own signal handlers.
  main_->post([doomed = std::move(removed.window)]() mutable { doomed.reset(); });
  notify(*removed.handle, WindowEventKind::Destroyed);
}

WebKitWebView* Backend::open_popup(WebKitWebView* opener) {
  // Past the limit a page's request for another window is refused without a word.
  if (ending_ || !popups_.has_room()) return nullptr;
  const std::string* owner = popup_owner(opener);
  if (owner == nullptr) return nullptr;
  auto popup = std::make_unique<PopupWindow>(static_cast<PopupHost&>(*this), opener,
                                             context_.config.dev_server_url);
  WebKitWebView* view = popup->view();
  popups_.add(std::move(popup), *owner);
  return view;
}

const std::string* Backend::popup_owner(WebKitWebView* opener) const {
  for (const auto& [label, entry] : windows_) {
    if (entry.window->view() == opener) return &label;
  }
  return popups_.owner_where([&](const PopupWindow& popup) { return popup.view() == opener; });
}

void Backend::close_popup(PopupWindow& popup) {
  if (auto removed = popups_.take(popup)) dispose_popup(std::move(removed));
}

void Backend::close_popups_of(std::string_view label) {
  for (auto& popup : popups_.take_owned_by(label)) dispose_popup(std::move(popup));
}

void Backend::dispose_popup(std::unique_ptr<PopupWindow> popup) {
  popup->close_now();
  // This may run inside one of its own signal handlers. The posted job owns it, so it goes
  // with the job if that never runs.
  main_->post([doomed = std::move(popup)]() mutable { doomed.reset(); });
}

Responder Backend::responder_for(WebWindow& window, ScriptReply reply) {
  const auto id = window.keep_reply(std::move(reply));
  auto ticket = std::make_shared<ReplyTicket>(main_, window.weak_from_this(), id);
  return Responder([ticket](bool ok, Json value) { ticket->send(ok, value); });
}

void Backend::on_script_message(WebWindow& window, const Result<Json>& message, ScriptReply reply) {
  const Responder responder = responder_for(window, std::move(reply));
  if (!message) {
    responder.reject(message.error().text);
    return;
  }
  auto call = parse_command_message(*message);
  if (!call) {
    responder.reject(call.error().text);
    return;
  }
  // The caller is told by the window it came from and the page the window shows, never by
  // anything in the message.
  const std::string url = window.caller_url();
  const PageOrigin origin{is_local_page(url, context_.config.dev_server_url), url};
  // Only the window's own bridge, in its top frame, speaks for the window: another frame that
  // posts into the channel is refused like a call without a grant.
  if (!window.from_bridge(*message) ||
      !context_.permissions.allows(call->command, window.label(), window.label(), origin)) {
    responder.reject(not_allowed_error(call->command));
    return;
  }
  route(window, std::move(call).value(), responder);
}

void Backend::route(WebWindow& window, CommandCall call, const Responder& responder) {
  Invocation invocation{std::move(call.command),
                        std::move(call.args),
                        window.label(),
                        window.label(),
                        core_,
                        responder};
  if (invocation.command.starts_with("plugin:")) {
    const auto command = split_plugin_command(invocation.command);
    if (command) {
      if (handle_framework_command(window, *command, invocation)) return;
      for (const auto& plugin : plugins_) {
        if (plugin->name() == command->plugin) {
          plugin->handle(command->operation, std::move(invocation));
          return;
        }
      }
    }
    responder.reject(not_found_error(invocation.command));
    return;
  }
  const std::string name = invocation.command;
  if (!command_handler_ || !command_handler_(std::move(invocation))) {
    responder.reject(not_found_error(name));
  }
}

}  // namespace dorvale::platform::webkit
