/*
 * Sits as an event filter on one window and turns the events that disturb it into a plain
 * callback, letting every event through.
 */
#include "TolvType/Kit/kit_window_watcher.h"

#include <QEvent>

namespace tolv::app {

KitWindowWatcher::KitWindowWatcher(std::function<void()> onChange) : onChange_(std::move(onChange)) {}

void KitWindowWatcher::start(QWidget* window) {
  // Releases the earlier window first, so a second start cannot leave the filter on two windows.
  stop();
  window_ = window;
  window->installEventFilter(this);
}

void KitWindowWatcher::stop() {
  if (window_) window_->removeEventFilter(this);
  window_ = nullptr;
}

bool KitWindowWatcher::eventFilter(QObject*, QEvent* event) {
  switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowDeactivate:
    case QEvent::Hide:
    case QEvent::Close:
      onChange_();
      break;
    case QEvent::WindowStateChange:
      // This event also reports maximising and restoring, which must not call back.
      if (window_ && window_->isMinimized()) onChange_();
      break;
    default:
      break;
  }
  return false;
}

}  // namespace tolv::app
