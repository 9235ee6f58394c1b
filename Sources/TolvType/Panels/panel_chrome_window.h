#pragma once

#include <functional>

#include <QWidget>

namespace tolv::app {

// The window of a tool with the panel frame: frameless and see-through
// around the card, above ordinary windows, able to take the keyboard.
// Escape, the close shortcut and `performClose` ask `shouldClose` (when set)
// and close unless it refuses; the window is only hidden, never deleted.
class PanelChromeWindow final : public QWidget {
 public:
  explicit PanelChromeWindow(QWidget* parent = nullptr);

  // Asked before a close from the keyboard or `performClose`; false keeps
  // the window open.
  std::function<bool()> shouldClose;

  void performClose();
  // Shows the window in front and gives it the keyboard.
  void makeKeyAndOrderFront();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
};

}  // namespace tolv::app
