#pragma once

#include <QObject>

class QWidget;

namespace tolv::app {

// Tells whether an input method is composing (holds marked text) in an
// editing widget, from the input-method events the widget receives. Focus
// leaving the widget ends a composition, since Qt commits it then. A child
// of the widget it watches.
class MarkedTextTracker final : public QObject {
 public:
  explicit MarkedTextTracker(QWidget* editor);

  bool hasMarkedText() const { return composing_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool composing_ = false;
};

// Whether an input method composes in `editor`, as told by the tracker that
// watches it; false for a widget without one.
bool hasMarkedText(const QWidget* editor);

}  // namespace tolv::app
