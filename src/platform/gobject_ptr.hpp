#pragma once

#include <cairo.h>
#include <glib-object.h>
#include <glib.h>

#include <memory>
#include <string>
#include <utility>

// Small owning wrappers around the GLib, GObject and cairo types the framework layer holds.
namespace dorvale::platform {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

/// Owns one reference of a GObject.
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

/// Takes over a reference the caller already owns (a "transfer full" return value).
template <class T>
GObjectPtr<T> adopt(T* object) {
  return GObjectPtr<T>(object);
}

/// Adds a reference of its own (a "transfer none" value that must be kept).
template <class T>
GObjectPtr<T> retain(T* object) {
  if (object != nullptr) g_object_ref(object);
  return GObjectPtr<T>(object);
}

/// Adds a reference and sinks a floating one (widgets fresh from their constructor).
template <class T>
GObjectPtr<T> retain_sink(T* object) {
  if (object != nullptr) g_object_ref_sink(object);
  return GObjectPtr<T>(object);
}

struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GFree {
  void operator()(gpointer memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<gchar, GFree>;
template <class T>
using GMemoryPtr = std::unique_ptr<T, GFree>;

/// The message of a GLib error, or `fallback` when there is none.
inline std::string error_message(const GError* error, const std::string& fallback) {
  return error != nullptr && error->message != nullptr ? std::string(error->message) : fallback;
}

struct GMainContextUnref {
  void operator()(GMainContext* context) const { g_main_context_unref(context); }
};
using GMainContextPtr = std::unique_ptr<GMainContext, GMainContextUnref>;

/// The text of an owned C string, empty for null.
inline std::string take_string(gchar* text) {
  const GCharPtr owned(text);
  return owned ? std::string(owned.get()) : std::string();
}

struct GBytesUnref {
  void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};
using GBytesPtr = std::unique_ptr<GBytes, GBytesUnref>;

struct GUriUnref {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};
using GUriPtr = std::unique_ptr<GUri, GUriUnref>;

struct CairoSurfaceDestroy {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using CairoSurfacePtr = std::unique_ptr<cairo_surface_t, CairoSurfaceDestroy>;

struct CairoDestroy {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using CairoPtr = std::unique_ptr<cairo_t, CairoDestroy>;

/// Hands an owned value to a C callback as its user data; `reclaim` takes it back exactly once.
template <class T>
gpointer to_user_data(std::unique_ptr<T> value) {
  return value.release();
}

template <class T>
std::unique_ptr<T> reclaim(gpointer user_data) {
  return std::unique_ptr<T>(static_cast<T*>(user_data));
}

/// `GDestroyNotify` for user data handed over with `to_user_data`.
template <class T>
void destroy_user_data(gpointer user_data) {
  reclaim<T>(user_data);
}

/// One signal handler connected to an object this wrapper keeps alive; disconnected when the
/// wrapper goes, so no callback reaches an owner that is gone.
class SignalConnection {
 public:
  SignalConnection() = default;
  /// `flags`: G_CONNECT_AFTER for a handler that runs after the signal's default handler.
  SignalConnection(gpointer instance, const char* signal, GCallback callback, gpointer data,
                   GConnectFlags flags = GConnectFlags{})
      : instance_(retain(G_OBJECT(instance))),
        id_(g_signal_connect_data(instance, signal, callback, data, nullptr, flags)) {}
  SignalConnection(SignalConnection&& other) noexcept
      : instance_(std::move(other.instance_)), id_(std::exchange(other.id_, 0)) {}
  SignalConnection& operator=(SignalConnection&& other) noexcept {
    if (this != &other) {
      disconnect();
      instance_ = std::move(other.instance_);
      id_ = std::exchange(other.id_, 0);
    }
    return *this;
  }
  SignalConnection(const SignalConnection&) = delete;
  SignalConnection& operator=(const SignalConnection&) = delete;
  ~SignalConnection() { disconnect(); }

  void disconnect() {
    if (instance_ && id_ != 0) g_signal_handler_disconnect(instance_.get(), id_);
    id_ = 0;
    instance_.reset();
  }

 private:
  GObjectPtr<GObject> instance_;
  gulong id_ = 0;
};

}  // namespace dorvale::platform
