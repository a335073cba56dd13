#pragma once

#include <glib-object.h>
#include <glib.h>

#include <memory>
#include <string>

// Owning wrappers of GLib values used by the plugins.
namespace dorvale::platform::plugins {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
/// Holds one reference of a GObject.
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GFree {
  void operator()(gpointer memory) const { g_free(memory); }
};
/// A string allocated by GLib.
using GCharPtr = std::unique_ptr<gchar, GFree>;

/// The message of a GLib error, or `fallback` when there is none.
inline std::string error_message(const GError* error, const std::string& fallback) {
  return error != nullptr && error->message != nullptr ? std::string(error->message) : fallback;
}

}  // namespace dorvale::platform::plugins
