/*
 * Inspects and drives X11 windows through the connection that GDK opened, and fails with an error
 * when that display is not X11. It lists the root window's children along with the owner pid and
 * title read from their properties. It also delivers synthetic client and key events with
 * XSendEvent. X errors are caught with GDK's error traps around the calls.
 */
#include "integration/support/top_level_windows.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gdk/gdk.h>
#include <gdk/gdkx.h>

#include <initializer_list>
#include <memory>

namespace dorvale::test_support {

namespace {

// Frees memory that Xlib allocated, such as property data and XQueryTree's child list.
struct XFreeDeleter {
  void operator()(void* data) const {
    if (data != nullptr) XFree(data);
  }
};

template <class T>
using XPtr = std::unique_ptr<T, XFreeDeleter>;

/// One property of a window: its items and their count, when it has the wanted type.
struct Property {
  XPtr<unsigned char> data;
  unsigned long items = 0;
  int format = 0;
};

// Reads at most 1024 32-bit units without deleting the property. The data is handed to its owner
// before the type check, so it is freed even on a mismatch or failure.
std::optional<Property> read_property(Display* display, Window window, Atom name, Atom type) {
  Atom actual_type = None;
  Property property;
  unsigned long bytes_after = 0;
  unsigned char* raw = nullptr;
  const int status = XGetWindowProperty(display, window, name, 0, 1024, False, type, &actual_type,
                                        &property.format, &property.items, &bytes_after, &raw);
  property.data.reset(raw);
  if (status != Success || actual_type != type || !property.data) return std::nullopt;
  return property;
}

/// The tests' display, when it is an X display.
platform::Result<GdkDisplay*> x_display() {
  GdkDisplay* gdk_display = gdk_display_get_default();
  // A non-X11 backend such as Wayland fails here.
  if (gdk_display == nullptr || !GDK_IS_X11_DISPLAY(gdk_display)) {
    return platform::Error{"the tests' display is not an X display"};
  }
  return gdk_display;
}

/// Sends `events`, in order, to the client that created `window` (no event mask) and waits
/// until the server has them; `failure` when it reports an error.
platform::Result<void> send_to_creator(GdkDisplay* gdk_display, Window window,
                                       std::initializer_list<XEvent> events, const char* failure) {
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_display);
  gdk_x11_display_error_trap_push(gdk_display);
  // With propagate False and an empty mask, the event goes to the client that created the window.
  for (XEvent event : events) XSendEvent(display, window, False, NoEventMask, &event);
  // XSync waits until the server has processed the requests, so their errors arrive before the
  // trap is popped.
  XSync(display, False);
  if (gdk_x11_display_error_trap_pop(gdk_display) != 0) return platform::Error{failure};
  return platform::success();
}

}  // namespace

platform::Result<std::vector<TopLevelWindow>> top_level_windows() {
  const auto found = x_display();
  if (!found) return found.error();
  GdkDisplay* gdk_display = found.value();
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_display);
  // With only_if_exists False, each atom is created if the server does not know it yet.
  const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", False);
  const Atom name_atom = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8_atom = XInternAtom(display, "UTF8_STRING", False);

  Window root_return = 0;
  Window parent_return = 0;
  Window* raw_children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root_return, &parent_return, &raw_children,
                 &count) == 0) {
    return platform::Error{"cannot list the display's windows"};
  }
  const XPtr<Window> children(raw_children);

  // Windows can go while they are listed: their errors are expected, not fatal.
  gdk_x11_display_error_trap_push(gdk_display);
  std::vector<TopLevelWindow> windows;
  for (unsigned int i = 0; i < count; ++i) {
    const Window window = children.get()[i];
    TopLevelWindow entry;
    entry.x_window = window;
    XWindowAttributes attributes{};
    // A window that vanished after XQueryTree is skipped.
    if (XGetWindowAttributes(display, window, &attributes) == 0) continue;
    entry.viewable = attributes.map_state == IsViewable;
    if (const auto pid = read_property(display, window, pid_atom, XA_CARDINAL);
        pid && pid->format == 32 && pid->items == 1) {
      // Xlib returns format-32 items as longs in client memory, so the pid is read as an unsigned
      // long.
      entry.pid = static_cast<pid_t>(*reinterpret_cast<const unsigned long*>(pid->data.get()));
    }
    if (const auto name = read_property(display, window, name_atom, utf8_atom); name) {
      // For 8-bit data, `items` is the byte count, so the title does not depend on a terminating
      // NUL.
      entry.title.assign(reinterpret_cast<const char*>(name->data.get()), name->items);
    } else if (const auto legacy = read_property(display, window, XA_WM_NAME, XA_STRING); legacy) {
      entry.title.assign(reinterpret_cast<const char*>(legacy->data.get()), legacy->items);
    }
    windows.push_back(std::move(entry));
  }
  gdk_x11_display_error_trap_pop_ignored(gdk_display);
  return windows;
}

platform::Result<void> request_close(const TopLevelWindow& window) {
  const auto found = x_display();
  if (!found) return found.error();
  GdkDisplay* gdk_display = found.value();
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_display);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window.x_window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  // data.l[0] names the protocol and data.l[1] carries the timestamp, which is the layout
  // WM_PROTOCOLS messages use.
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  return send_to_creator(gdk_display, window.x_window, {event},
                         "the close request did not reach the window");
}

platform::Result<void> press_shift_key(const TopLevelWindow& window) {
  const auto found = x_display();
  if (!found) return found.error();
  GdkDisplay* gdk_display = found.value();
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_display);
  XEvent event{};
  event.xkey.type = KeyPress;
  event.xkey.display = display;
  event.xkey.window = window.x_window;
  event.xkey.root = DefaultRootWindow(display);
  event.xkey.subwindow = None;
  event.xkey.time = CurrentTime;
  event.xkey.same_screen = True;
  event.xkey.keycode = XKeysymToKeycode(display, XK_Shift_L);
  // The release is a copy of the press, so it targets the same window and key.
  XEvent release = event;
  release.xkey.type = KeyRelease;
  // The release carries ShiftMask, because Shift is down when it is released; the press has an
  // empty state.
  release.xkey.state = ShiftMask;
  return send_to_creator(gdk_display, window.x_window, {event, release},
                         "the key press did not reach the window");
}

}  // namespace dorvale::test_support
