#pragma once

#include <functional>
#include <memory>

class QSystemTrayIcon;

namespace tolv::app {

// The process-wide Latin pass-through switch: while it is on, the input
// controllers hand ordinary keys to the client unchanged. It follows the
// user from field to field and changes only by a toggle or by the memory
// of the next application (the controllers do both). While on, an "ABC"
// indicator sits in the system tray, where one exists; clicking it toggles
// the mode back off through the owning controller. Main thread only.
class LatinMode {
 public:
  static LatinMode& shared();

  LatinMode();
  ~LatinMode();
  LatinMode(const LatinMode&) = delete;
  LatinMode& operator=(const LatinMode&) = delete;

  bool isOn() const { return on_; }
  // Sets the mode, showing the indicator when it turns on and removing it
  // when it turns off.
  void setOn(bool on);
  // The indicator exists exactly while the mode is on.
  bool hasIndicator() const { return indicatorShown_; }
  void hideIndicator();
  // The user clicked the indicator.
  void indicatorClicked();

  // Set by the active-client tracker: toggles through the owning controller.
  std::function<void()> onIndicatorClicked;

 private:
  void showIndicator();

  bool on_ = false;
  bool indicatorShown_ = false;
  // The tray icon, where the desktop has a tray.
  std::unique_ptr<QSystemTrayIcon> trayIcon_;
};

}  // namespace tolv::app
