#pragma once

#include <sys/types.h>

#include <optional>

namespace tolv::platform {

// Which application holds the keyboard focus, and handing it back to one:
// the desktop's answer in the program, a script in tests. Applications are
// known by their process. Main thread only.
class ApplicationFocus {
 public:
  virtual ~ApplicationFocus() = default;

  // The process of the window that has the focus; none when no window has it
  // or the desktop cannot tell.
  virtual std::optional<pid_t> frontmost() const = 0;
  // Asks the desktop to give the focus to a window of `pid`; false when it
  // refused or the process has no window.
  virtual bool activate(pid_t pid) = 0;
  virtual bool isTerminated(pid_t pid) const = 0;
};

}  // namespace tolv::platform
