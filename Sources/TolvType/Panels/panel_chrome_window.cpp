/*
 * Routes Escape and the close shortcut through performClose, so both can be refused, and asks for
 * a shadow refresh when the window is brought forward or resized.
 */
#include "TolvType/Panels/panel_chrome_window.h"

#include <QKeyEvent>

#include "TolvType/Kit/close_shortcut.h"
#include "TolvType/Panels/panel_chrome.h"

namespace tolv::app {

PanelChromeWindow::PanelChromeWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_DeleteOnClose, false);
}

void PanelChromeWindow::performClose() {
  // Calling close() directly skips this question.
  if (shouldClose && !shouldClose()) return;
  close();
}

void PanelChromeWindow::makeKeyAndOrderFront() {
  show();
  raise();
  activateWindow();
  PanelChromeMetrics::refreshShadow(*this);
}

void PanelChromeWindow::keyPressEvent(QKeyEvent* event) {
  // The keypad bit is masked out, so Escape carrying only that bit still closes, while
  // Shift+Escape falls through to the shortcut test.
  if (event->key() == Qt::Key_Escape && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    performClose();
    return event->accept();
  }
  // Handled whether or not the window then closes.
  if (isCloseShortcut(*event)) {
    performClose();
    return event->accept();
  }
  QWidget::keyPressEvent(event);
}

void PanelChromeWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  PanelChromeMetrics::refreshShadow(*this);
}

}  // namespace tolv::app
