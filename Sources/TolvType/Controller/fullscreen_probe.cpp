/*
 * Decides whether the active application fills a screen by comparing the X display's windows with
 * Qt's screens. The query finds the process of the active window, scales the screens to device
 * pixels, collects the viewable windows whose process is known, and hands them to a geometric test
 * that needs no display itself. A missing display, active window, process or screen ends in false.
 */
#include "TolvType/Controller/fullscreen_probe.h"

#include <cmath>
#include <optional>
#include <vector>

#include <QGuiApplication>
#include <QScreen>

#include "TolvType/Controller/x11_window_properties.h"

// Xlib defines macros (Status, Bool, None, ...) that Qt's headers must not
// see: it comes last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace tolv::app::FullscreenProbe {

namespace {

using X11WindowProperties::display;
using X11WindowProperties::longs;
using X11WindowProperties::processOf;

constexpr double kTolerance = 2;

// Docks, desktops and the like float above or below the applications.
int layerOf(::Display* x, ::Window window) {
  // A window that states no type counts as ordinary; otherwise its first type alone decides.
  const auto types = longs(x, window, "_NET_WM_WINDOW_TYPE", XA_ATOM);
  const Atom normal = XInternAtom(x, "_NET_WM_WINDOW_TYPE_NORMAL", False);
  return types.empty() || types.front() == normal ? 0 : 1;
}

std::optional<QRectF> boundsOf(::Display* x, ::Window window) {
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(x, window, &attributes) == 0 || attributes.map_state != IsViewable)
    return std::nullopt;
  int left = 0;
  int top = 0;
  ::Window child = 0;
  // The attributes give a position relative to the parent, often a window manager's frame, so the
  // window's own origin is translated to the root.
  XTranslateCoordinates(x, window, DefaultRootWindow(x), 0, 0, &left, &top, &child);
  return QRectF(left, top, attributes.width, attributes.height);
}

}  // namespace

bool coversAScreen(std::int64_t processID, std::span<const Window> windows, std::span<const QRectF> screens) {
  for (const auto& window : windows) {
    if (window.processID != processID || window.layer != 0) continue;
    for (const auto& screen : screens) {
      // On a 1920 by 1080 screen at the origin, a window at (1, -1) of 1918 by 1079 passes, and
      // one at x = 3 does not. The size has no upper limit, so a larger window passes too.
      if (std::abs(window.bounds.x() - screen.x()) <= kTolerance &&
          std::abs(window.bounds.y() - screen.y()) <= kTolerance &&
          window.bounds.width() >= screen.width() - kTolerance &&
          window.bounds.height() >= screen.height() - kTolerance) {
        return true;
      }
    }
  }
  return false;
}

bool isFrontmostAppFullscreen() {
  ::Display* x = display();
  if (x == nullptr) return false;
  const ::Window root = DefaultRootWindow(x);
  const auto active = longs(x, root, "_NET_ACTIVE_WINDOW", XA_WINDOW);
  if (active.empty() || active.front() == 0) return false;
  const auto frontmost = processOf(x, static_cast<::Window>(active.front()));
  if (!frontmost) return false;

  std::vector<QRectF> screens;
  for (const QScreen* screen : QGuiApplication::screens()) {
    // The display counts device pixels.
    const QRectF frame = screen->geometry();
    const double ratio = screen->devicePixelRatio();
    screens.emplace_back(frame.x() * ratio, frame.y() * ratio, frame.width() * ratio, frame.height() * ratio);
  }
  if (screens.empty()) return false;

  std::vector<Window> windows;
  // The windows of the whole process count, not just the active one, so a dialog in front of a
  // full-screen window does not change the answer.
  for (const unsigned long id : longs(x, root, "_NET_CLIENT_LIST", XA_WINDOW)) {
    const auto window = static_cast<::Window>(id);
    const auto process = processOf(x, window);
    const auto bounds = boundsOf(x, window);
    if (process && bounds) windows.push_back({*process, layerOf(x, window), *bounds});
  }
  return coversAScreen(*frontmost, windows, screens);
}

}  // namespace tolv::app::FullscreenProbe
