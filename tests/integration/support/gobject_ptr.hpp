#pragma once

#include <glib-object.h>

#include <memory>

namespace dorvale::test_support {

/// Owns one reference of a GObject.
struct GObjectUnref {
  void operator()(gpointer object) const {
    if (object != nullptr) g_object_unref(object);
  }
};

template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

/// Takes over a reference that the caller owns already (a constructor's or a "_new" result).
template <class T>
GObjectPtr<T> adopt(T* object) {
  return GObjectPtr<T>(object);
}

/// Owns one reference of a GMainContext.
struct GMainContextUnref {
  void operator()(GMainContext* context) const {
    if (context != nullptr) g_main_context_unref(context);
  }
};

using GMainContextPtr = std::unique_ptr<GMainContext, GMainContextUnref>;

/// Frees a GError.
struct GErrorFree {
  void operator()(GError* error) const {
    if (error != nullptr) g_error_free(error);
  }
};

using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

/// Frees memory that GLib allocated.
struct GFree {
  void operator()(gpointer memory) const { g_free(memory); }
};

template <class T>
using GMemoryPtr = std::unique_ptr<T, GFree>;

}  // namespace dorvale::test_support
