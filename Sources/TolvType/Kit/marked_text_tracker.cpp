#include "TolvType/Kit/marked_text_tracker.h"

#include <QInputMethodEvent>
#include <QWidget>

namespace tolv::app {

MarkedTextTracker::MarkedTextTracker(QWidget* editor) : QObject(editor) { editor->installEventFilter(this); }

bool MarkedTextTracker::eventFilter(QObject*, QEvent* event) {
  // Seen before the editor handles the event, so a commit that ends the
  // composition already counts as unmarked when the editor reports its text.
  if (event->type() == QEvent::InputMethod)
    composing_ = !static_cast<QInputMethodEvent*>(event)->preeditString().isEmpty();
  else if (event->type() == QEvent::FocusOut)
    composing_ = false;
  return false;
}

bool hasMarkedText(const QWidget* editor) {
  if (editor == nullptr) return false;
  for (const QObject* child : editor->children())
    if (const auto* tracker = dynamic_cast<const MarkedTextTracker*>(child)) return tracker->hasMarkedText();
  return false;
}

}  // namespace tolv::app
