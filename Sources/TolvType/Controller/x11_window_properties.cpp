/*
 * Reads window properties over a single display connection, which the first caller opens and the
 * rest share. A property that is missing, has another type or does not hold 32-bit items reads as
 * an empty list, which processOf turns into no process.
 */
#include "TolvType/Controller/x11_window_properties.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace tolv::app::X11WindowProperties {

_XDisplay* display() {
  static ::Display* const opened = XOpenDisplay(nullptr);
  return opened;
}

std::vector<unsigned long> longs(_XDisplay* x, WindowId window, const char* name, AtomId type) {
  Atom actualType = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  const Atom property = XInternAtom(x, name, False);
  if (XGetWindowProperty(x, window, property, 0, 4096, False, type, &actualType, &format, &count, &remaining,
                         &data) != Success ||
      data == nullptr) {
    return {};
  }
  std::vector<unsigned long> values;
  if (format == 32) {
    const auto* items = reinterpret_cast<const unsigned long*>(data);
    values.assign(items, items + count);
  }
  // Xlib allocated this buffer, so it is freed here whatever the format was, after the items have
  // been copied out.
  XFree(data);
  return values;
}

std::optional<std::int64_t> processOf(_XDisplay* x, WindowId window) {
  const auto pid = longs(x, window, "_NET_WM_PID", XA_CARDINAL);
  if (pid.empty()) return std::nullopt;
  return static_cast<std::int64_t>(pid.front());
}

}  // namespace tolv::app::X11WindowProperties
