#pragma once

#include "platform/gobject_ptr.hpp"

// The framework layer's GLib wrappers, under the names the test support uses.
namespace dorvale::test_support {

using platform::adopt;
using platform::GErrorPtr;
using platform::GFree;
using platform::GMainContextPtr;
using platform::GMemoryPtr;
using platform::GObjectPtr;
using platform::GObjectUnref;

}  // namespace dorvale::test_support
