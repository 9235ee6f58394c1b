/*
 * Paints and drives an integer slider whose value lives in a binding, not in the widget. Mouse,
 * keyboard and accessibility input each become a candidate value that passes through `set`, where
 * a freshly built model decides whether anything is written. The binding's observer then asks for
 * a repaint, and painting builds its own model from the current value, so no geometry is kept
 * between frames. The press animation runs beside this and affects only how the thumb is drawn.
 */
#include "TolvType/Kit/we_slider.h"

#include <cmath>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_painting.h"
#include "TolvType/Kit/soft_shadow.h"
#include "TolvType/Kit/we_row.h"

namespace tolv::app {

// An `upper` below `lower` is raised to it: 10 and 3 give the range 10 to 10, so the model is not
// handed a reversed range.
WeSlider::WeSlider(WeBinding<std::int64_t> value, std::int64_t lower, std::int64_t upper, QString label,
                   bool showsTicks, ValueText valueText, QWidget* parent)
    : QWidget(parent),
      value_(std::move(value)),
      lower_(lower),
      upper_(std::max(lower, upper)),
      label_(std::move(label)),
      showsTicks_(showsTicks),
      valueText_(std::move(valueText)) {
  installKitAccessibility();
  setFocusPolicy(Qt::StrongFocus);
  setFixedHeight(static_cast<int>(SliderModel::kHeight));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  press_.setDuration(120);
  press_.setEasingCurve(easeOut());
  press_.setStartValue(0.0);
  press_.setEndValue(0.0);
  connect(&press_, &QVariantAnimation::valueChanged, this, [this] { update(); });
  value_.observe(this, [this] { update(); });
}

QSize WeSlider::sizeHint() const { return {160, static_cast<int>(SliderModel::kHeight)}; }

// Built anew on each call, so it reflects the binding and the layout direction as they are now and
// there is no copy to keep in step.
SliderModel WeSlider::model() const {
  return SliderModel(value_.get(), lower_, upper_, layoutDirection() == Qt::RightToLeft);
}

void WeSlider::set(std::int64_t candidate) {
  if (const auto written = model().write(candidate)) value_.set(*written);
}

void WeSlider::setDragging(bool dragging) {
  // Each drag movement calls this with true; without the early return every one of them would
  // restart the animation.
  if (dragging_ == dragging) return;
  dragging_ = dragging;
  // Read before `stop()`, which ends the running state this tests. A thumb released while growing
  // at 0.6 shrinks from 0.6 instead of jumping to 1 first.
  const qreal from =
      press_.state() == QAbstractAnimation::Running ? press_.currentValue().toReal() : (dragging ? 0.0 : 1.0);
  press_.stop();
  press_.setStartValue(from);
  press_.setEndValue(dragging ? 1.0 : 0.0);
  press_.start();
  update();
}

void WeSlider::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  // A press is handled as a first movement. `buttons()` already includes the left button during
  // its own press event, so the check there lets it through.
  mouseMoveEvent(event);
}

void WeSlider::mouseMoveEvent(QMouseEvent* event) {
  // Movement without the left button held leaves the value alone.
  if (!(event->buttons() & Qt::LeftButton)) return;
  setDragging(true);
  setFocus(Qt::MouseFocusReason);
  set(model().valueAtPointer(event->position().x(), width()));
  event->accept();
}

void WeSlider::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing another button does not end a drag that the left button still holds.
  if (event->button() == Qt::LeftButton) setDragging(false);
  event->accept();
}

void WeSlider::keyPressEvent(QKeyEvent* event) {
  SliderModel::Move move;
  switch (event->key()) {
    case Qt::Key_Up:
      move = SliderModel::Move::up;
      break;
    case Qt::Key_Down:
      move = SliderModel::Move::down;
      break;
    case Qt::Key_Left:
      move = SliderModel::Move::left;
      break;
    case Qt::Key_Right:
      move = SliderModel::Move::right;
      break;
    default:
      // The base class ignores keys it has no use for, so they go on to the parent widget.
      // Returning here also means `move` is set on every path that reads it.
      QWidget::keyPressEvent(event);
      return;
  }
  set(model().valueForMove(move));
  event->accept();
}

void WeSlider::changeEvent(QEvent* event) {
  // Only an enabled slider takes focus.
  if (event->type() == QEvent::EnabledChange) setFocusPolicy(isEnabled() ? Qt::StrongFocus : Qt::NoFocus);
  QWidget::changeEvent(event);
}

QString WeSlider::accessibleTitle() const { return label_.isEmpty() ? weRowTitle(this) : label_; }

// An empty `valueText_` falls back to the plain number.
QString WeSlider::accessibleValueText() const {
  const std::int64_t value = value_.get();
  return valueText_ ? valueText_(value) : QString::number(value);
}

std::optional<KitAccessible::Range> WeSlider::accessibleRange() const {
  return Range{static_cast<double>(lower_), static_cast<double>(upper_), 1};
}

// The value arrives as a double and is rounded to the nearest integer, 2.6 to 3, before it goes
// through the same check as other input.
void WeSlider::setAccessibleCurrentValue(double value) { set(std::llround(value)); }

void WeSlider::paintEvent(QPaintEvent*) {
  const auto shell = kitPalette();
  const bool enabled = isEnabled();
  const SliderModel m = model();
  const SliderModel::Geometry g = m.geometry(width(), showsTicks_);
  const QColor reached = resolved(enabled ? shell.accent : shell.textSecondary, *this);
  const QColor secondary = resolved(shell.textSecondary, *this);

  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(enabled ? 1 : 0.5);
  painter.setPen(Qt::NoPen);
  painter.setBrush(resolved(shell.track, *this));
  painter.drawRoundedRect(g.track, 2, 2);
  if (g.fill.width() > 0) {
    painter.setBrush(reached);
    painter.drawRoundedRect(g.fill, 2, 2);
  }
  for (const auto& dot : g.dots) {
    painter.setBrush(dot.reached ? reached : withOpacity(secondary, 0.4));
    painter.drawEllipse(dot.rect);
  }

  const QPointF centre = g.thumb.center();
  if (hasFocus()) {
    QPainterPath ring;
    ring.addEllipse(centre, SliderModel::kFocusRing / 2, SliderModel::kFocusRing / 2);
    strokeInside(painter, ring, withOpacity(resolved(shell.accent, *this), 0.55), 2);
  }
  // Once the animation has stopped, the drag flag alone gives the state, so a thumb held still
  // stays enlarged.
  const qreal pressed = press_.state() == QAbstractAnimation::Running ? press_.currentValue().toReal()
                                                                      : (dragging_ ? 1.0 : 0.0);
  // Halfway through a press the radius is 1 + 0.08 × 0.5 = 1.04 times the resting one, and 1.08
  // times when fully pressed.
  const qreal radius = SliderModel::kThumb / 2 * (1 + 0.08 * pressed);
  QPainterPath disc;
  disc.addEllipse(centre, radius, radius);
  fillWithShadow(painter, disc, Qt::white, QColor::fromRgbF(0, 0, 0, 0.2 + 0.08 * pressed), QPointF(0, 0.8),
                 1.4 + 1.0 * pressed);
  strokeInside(painter, disc, QColor::fromRgbF(0, 0, 0, 0.08), 0.5);
}

}  // namespace tolv::app
