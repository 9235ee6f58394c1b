/*
 * Answers which window an event or a widget belongs to, the first by a plain test and the second
 * by a zero-size child that watches its own parent changes.
 */
#include "TolvType/Kit/we_view_readers.h"

#include <QEvent>
#include <QWindow>

namespace tolv::app {

bool isEventInWindow(const QObject* receiver, const QWidget* window) {
  if (window == nullptr || receiver == nullptr) return false;
  // A widget without a platform window has a null handle, which cannot equal the receiver checked
  // above.
  if (receiver->isWindowType()) return receiver == window->windowHandle();
  return receiver->isWidgetType() && static_cast<const QWidget*>(receiver)->window() == window;
}

WeWindowReader::WeWindowReader(OnWindow onWindow, QWidget* parent)
    : QWidget(parent), onWindow_(std::move(onWindow)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  setFixedSize(0, 0);
}

void WeWindowReader::setOnWindow(OnWindow onWindow) {
  onWindow_ = std::move(onWindow);
  // While the probe has no parent it is its own window, and replacing the callback reports
  // nothing.
  if (window() != this) report();
}

bool WeWindowReader::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  if (event->type() == QEvent::ParentChange) report();
  return handled;
}

void WeWindowReader::report() {
  if (!onWindow_) return;
  QWidget* top = window();
  onWindow_(top == this ? nullptr : top);
}

}  // namespace tolv::app
