#include "TolvType/Controller/x11_application_focus.h"

#include "Platform/Processes/application_processes.h"
#include "TolvType/Controller/x11_window_properties.h"

// Xlib defines macros that other headers must not see: it comes last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace tolv::app {

using X11WindowProperties::display;
using X11WindowProperties::longs;
using X11WindowProperties::processOf;

X11ApplicationFocus& X11ApplicationFocus::shared() {
  static X11ApplicationFocus focus;
  return focus;
}

std::optional<pid_t> X11ApplicationFocus::frontmost() const {
  ::Display* x = display();
  if (x == nullptr) return std::nullopt;
  const auto active = longs(x, DefaultRootWindow(x), "_NET_ACTIVE_WINDOW", XA_WINDOW);
  if (active.empty() || active.front() == 0) return std::nullopt;
  const auto process = processOf(x, static_cast<::Window>(active.front()));
  if (!process) return std::nullopt;
  return static_cast<pid_t>(*process);
}

bool X11ApplicationFocus::activate(pid_t pid) {
  ::Display* x = display();
  if (x == nullptr) return false;
  const ::Window root = DefaultRootWindow(x);
  // Bottom to top: the last window of the process is the one it last used.
  ::Window chosen = 0;
  for (const unsigned long id : longs(x, root, "_NET_CLIENT_LIST_STACKING", XA_WINDOW)) {
    if (processOf(x, static_cast<::Window>(id)) == pid) chosen = static_cast<::Window>(id);
  }
  if (chosen == 0) return false;
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = chosen;
  request.xclient.message_type = XInternAtom(x, "_NET_ACTIVE_WINDOW", False);
  request.xclient.format = 32;
  // Source 2, a pager: window managers honour it as the user's own request.
  request.xclient.data.l[0] = 2;
  request.xclient.data.l[1] = CurrentTime;
  const bool sent =
      XSendEvent(x, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request) != 0;
  XFlush(x);
  return sent;
}

bool X11ApplicationFocus::isTerminated(pid_t pid) const {
  return platform::ApplicationProcesses::system().isTerminated(pid);
}

}  // namespace tolv::app
