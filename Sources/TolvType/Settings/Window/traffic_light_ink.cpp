/*
 * Paints a circle and a glyph over a window button. The mouse passes through the ink, so it learns
 * about hovering, size and enabling from an event filter on the button, which is its parent. A
 * second filter, on the top-level window, reports window-state changes, and observeWindow() keeps
 * it on the current window. Painting works out the look from the hover flag, the button and the
 * window's activation, so the handlers mostly just ask for a repaint.
 */
#include "TolvType/Settings/Window/traffic_light_ink.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace tolv::app {
namespace {

QColor colourOf(WindowButtonType type) {
  switch (type) {
    case WindowButtonType::close:
      return QColor::fromRgbF(1.0, 0.37, 0.34);
    case WindowButtonType::miniaturize:
      return QColor::fromRgbF(1.0, 0.74, 0.18);
    case WindowButtonType::zoom:
      return QColor::fromRgbF(0.16, 0.78, 0.25);
  }
  return {};
}

// Builds the glyph from open lines around `centre`, meant to be stroked and not filled.
QPainterPath glyphOf(WindowButtonType type, QPointF centre) {
  const qreal cx = centre.x();
  const qreal cy = centre.y();
  QPainterPath path;
  const auto segment = [&path](QPointF from, QPointF to) {
    // Starting a new subpath each time keeps separate strokes, such as the two of the cross, from
    // being joined by a line.
    path.moveTo(from);
    path.lineTo(to);
  };
  switch (type) {
    case WindowButtonType::close:
      segment({cx - 2.3, cy - 2.3}, {cx + 2.3, cy + 2.3});
      segment({cx - 2.3, cy + 2.3}, {cx + 2.3, cy - 2.3});
      break;
    case WindowButtonType::miniaturize:
      segment({cx - 3, cy}, {cx + 3, cy});
      break;
    case WindowButtonType::zoom:
      // Two corner brackets: upper left and lower right of the centre.
      segment({cx - 2.4, cy - 2.4}, {cx, cy - 2.4});
      // Both lines of a bracket start at its corner, where the pen's round caps cover the joint.
      segment({cx - 2.4, cy - 2.4}, {cx - 2.4, cy});
      segment({cx + 2.4, cy + 2.4}, {cx, cy + 2.4});
      segment({cx + 2.4, cy + 2.4}, {cx + 2.4, cy});
      break;
  }
  return path;
}

}  // namespace

TrafficLightInk::TrafficLightInk(WindowButtonType type, WindowButton* button) : QWidget(button), type_(type) {
  installKitAccessibility();
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setGeometry(button->rect());
  button->installEventFilter(this);
  // The pointer may already rest on the button, and then no Enter event would come to set this.
  hovered_ = button->underMouse();
  observeWindow();
}

TrafficLightInk* TrafficLightInk::of(const WindowButton& button) {
  for (QObject* child : button.children()) {
    // The class declares no Q_OBJECT, which qobject_cast needs, hence dynamic_cast.
    if (auto* ink = dynamic_cast<TrafficLightInk*>(child)) return ink;
  }
  return nullptr;
}

bool TrafficLightInk::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Show:
      // ParentChange tells only of a new parent of the ink itself. When the button or a widget
      // above it moves to another window, the next Show catches that.
      observeWindow();
      break;
    case QEvent::ActivationChange:
      update();
      break;
    default:
      break;
  }
  return QWidget::event(event);
}

void TrafficLightInk::observeWindow() {
  QWidget* current = window();
  if (current == observedWindow_) return;
  if (observedWindow_) observedWindow_->removeEventFilter(this);
  observedWindow_ = current;
  if (current != this) current->installEventFilter(this);
}

bool TrafficLightInk::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parent()) {
    switch (event->type()) {
      case QEvent::Enter:
        hovered_ = true;
        update();
        break;
      case QEvent::Leave:
        hovered_ = false;
        update();
        break;
      case QEvent::Resize:
        setGeometry(parentWidget()->rect());
        break;
      case QEvent::EnabledChange:
        // The enabled state is not stored here; paintEvent() asks the button for it.
        update();
        break;
      default:
        break;
    }
  } else if (watched == observedWindow_ && event->type() == QEvent::WindowStateChange) {
    // Entering or leaving full screen.
    update();
  }
  return QWidget::eventFilter(watched, event);
}

void TrafficLightInk::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPointF centre = QRectF(rect()).center();
  // In a 24 by 24 button the centre is (12, 12) and the circle runs from 6.25 to 17.75 on both
  // axes.
  const QRectF circle(centre.x() - kDiameter / 2, centre.y() - kDiameter / 2, kDiameter, kDiameter);
  const auto* button = qobject_cast<const QAbstractButton*>(parentWidget());
  const bool enabled = button != nullptr && button->isEnabled();
  // Hovering brings the colour back in an inactive window, but a disabled button stays grey even
  // under the pointer.
  const bool coloured = enabled && (isActiveWindow() || hovered_);

  painter.setBrush(coloured ? colourOf(type_) : QColor::fromRgbF(0.66, 0.66, 0.66, 0.65));
  painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.15), 0.65));
  painter.drawEllipse(circle);
  if (!enabled || !hovered_) return;
  QPen glyphPen(QColor::fromRgbF(0, 0, 0, 0.62), 1.25);
  glyphPen.setCapStyle(Qt::RoundCap);
  painter.setPen(glyphPen);
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(glyphOf(type_, centre));
}

}  // namespace tolv::app
