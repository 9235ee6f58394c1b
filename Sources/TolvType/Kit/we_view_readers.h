#pragma once

#include <functional>
#include <optional>

#include <QPointer>
#include <QRectF>
#include <QWidget>

namespace tolv::app {

// Where a dropdown list or menu is anchored: a widget, and a rectangle in its
// coordinates (none: its whole area). Callers anchor a menu at a click with a
// rectangle of zero size at the pointer. Holds the widget weakly.
struct WeAnchorHandle {
  QPointer<QWidget> view;
  std::optional<QRectF> rect;
};

// Whether an event delivered to `receiver` belongs to `window`: delivered to
// its platform window or to a widget inside it. Application-wide event
// filters see each input event at both.
bool isEventInWindow(const QObject* receiver, const QWidget* window);

// An invisible probe placed in a widget that reports the window it is in:
// each time it moves to another parent or window (none when it leaves all
// windows), and when `setOnWindow` replaces the callback while it is in one.
// It never takes clicks.
class WeWindowReader final : public QWidget {
 public:
  using OnWindow = std::function<void(QWidget* window)>;

  WeWindowReader(OnWindow onWindow, QWidget* parent);
  void setOnWindow(OnWindow onWindow);

 protected:
  bool event(QEvent* event) override;

 private:
  void report();

  OnWindow onWindow_;
};

}  // namespace tolv::app
