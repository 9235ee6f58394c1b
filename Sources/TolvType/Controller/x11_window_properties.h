#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// Xlib's macros (Status, Bool, None, ...) must not reach Qt's headers: its
// types are named here by what they are.
struct _XDisplay;

namespace tolv::app::X11WindowProperties {

using WindowId = unsigned long;  // an Xlib Window
using AtomId = unsigned long;    // an Xlib Atom

// The display, opened once; null without one.
_XDisplay* display();
// The values of a property of 32-bit items (returned as longs by Xlib);
// empty when the window lacks it.
std::vector<unsigned long> longs(_XDisplay* x, WindowId window, const char* name, AtomId type);
// The process a window belongs to, as the window says.
std::optional<std::int64_t> processOf(_XDisplay* x, WindowId window);

}  // namespace tolv::app::X11WindowProperties
