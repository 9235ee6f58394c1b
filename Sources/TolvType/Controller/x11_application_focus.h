#pragma once

#include "Platform/Desktop/application_focus.h"

namespace tolv::app {

// The desktop's focus as the X display's window manager reports it: the
// process of the active window, and activation through the window
// manager's active-window request for the topmost window of a process.
// Without a display no window has the focus and nothing can be activated.
class X11ApplicationFocus final : public platform::ApplicationFocus {
 public:
  static X11ApplicationFocus& shared();

  std::optional<pid_t> frontmost() const override;
  bool activate(pid_t pid) override;
  bool isTerminated(pid_t pid) const override;
};

}  // namespace tolv::app
