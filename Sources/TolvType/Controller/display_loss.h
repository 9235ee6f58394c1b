#pragma once

#include <functional>
#include <string_view>

namespace tolv::app {

// The end of a process whose display went away, as at the desktop's
// log-out. Qt ends a program whose X11 or Wayland connection broke on the
// spot (exit, or _exit), and Xlib one whose own connection broke (exit),
// under threads that still run, where the destruction of static objects can
// crash and leave a crash report. Once installed, `onLost` runs instead, on
// the thread that saw the loss (the main thread: Qt and this program read
// their displays there), and the process then ends with status 0 at once,
// destroying nothing. Install once, after the application object exists.
//
// `onLost` runs only while the returned scope lives: a loss seen later, as
// the destruction of static objects closes a connection to a display that
// went first, ends the process at once without it, since what it would
// touch may be destroyed already and the program's own end did its work.
class [[nodiscard]] DisplayLossScope {
 public:
  DisplayLossScope() = default;
  ~DisplayLossScope();
  DisplayLossScope(const DisplayLossScope&) = delete;
  DisplayLossScope& operator=(const DisplayLossScope&) = delete;
};
DisplayLossScope endCleanlyOnDisplayLoss(std::function<void()> onLost);

// Whether a message of Qt's says that its display connection is gone.
bool isDisplayLossMessage(std::string_view message);

}  // namespace tolv::app
