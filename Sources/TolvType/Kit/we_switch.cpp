/*
 * Draws and flips a two-state switch whose state is read from a binding, not from the button's own
 * checked flag. A click or an accessible action writes the opposite value and starts a slide from
 * wherever the knob is drawn. Painting derives both the knob's place and the track's colour from
 * that one position, so they move together.
 */
#include "TolvType/Kit/we_switch.h"

#include <QPainter>

#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_painting.h"
#include "TolvType/Kit/soft_shadow.h"
#include "TolvType/Kit/we_row.h"

namespace tolv::app {
namespace {

constexpr QSizeF kTrack(40, 23);
// With the padding above and below, the knob fills the track's height: 19 + 2 × 2 = 23.
constexpr qreal kKnob = 19;
constexpr qreal kKnobPadding = 2;

// Blends each channel in a straight line, alpha included: 0.2 and 0.6 at `t` 0.5 give 0.4.
QColor mix(const QColor& from, const QColor& to, qreal t) {
  return QColor::fromRgbF(
      from.redF() + (to.redF() - from.redF()) * t, from.greenF() + (to.greenF() - from.greenF()) * t,
      from.blueF() + (to.blueF() - from.blueF()) * t, from.alphaF() + (to.alphaF() - from.alphaF()) * t);
}

}  // namespace

WeSwitch::WeSwitch(QString label, WeBinding<bool> isOn, QWidget* parent)
    : QAbstractButton(parent), label_(std::move(label)), isOn_(std::move(isOn)) {
  installKitAccessibility();
  // The switch takes focus from the Tab key, not from a click.
  setFocusPolicy(Qt::TabFocus);
  setFixedSize(sizeHint());
  slide_.setDuration(150);
  slide_.setEasingCurve(easeOut());
  connect(&slide_, &QVariantAnimation::valueChanged, this, [this] { update(); });
  // The button also emits this signal for the Space key, so keyboard and mouse share one path.
  connect(this, &QAbstractButton::clicked, this, [this] { flip(); });
  isOn_.observe(this, [this] { update(); });
}

QSize WeSwitch::sizeHint() const { return kTrack.toSize(); }

qreal WeSwitch::knobPosition() const {
  // A change made elsewhere is not animated: the slide only runs for taps.
  return isAnimating() ? slide_.currentValue().toReal() : (isOn() ? 1.0 : 0.0);
}

void WeSwitch::flip() {
  // Read before the binding changes: at rest `knobPosition` follows the value, so reading it
  // afterwards would give the end point and nothing would slide. A flip during a slide at 0.4
  // continues from 0.4.
  const qreal from = knobPosition();
  const bool on = !isOn_.get();
  isOn_.set(on);
  slide_.stop();
  slide_.setStartValue(from);
  slide_.setEndValue(on ? 1.0 : 0.0);
  slide_.start();
  update();
}

QString WeSwitch::accessibleTitle() const { return label_.isEmpty() ? weRowTitle(this) : label_; }

void WeSwitch::addAccessibleState(QAccessible::State& state) const {
  state.checkable = true;
  state.checked = isOn();
}

bool WeSwitch::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void WeSwitch::paintEvent(QPaintEvent*) {
  const auto shell = kitPalette();
  const qreal t = knobPosition();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF track(QPointF(0, (height() - kTrack.height()) / 2), kTrack);
  QPainterPath capsule;
  capsule.addRoundedRect(track, track.height() / 2, track.height() / 2);
  painter.fillPath(capsule, mix(resolved(shell.track, *this), resolved(shell.accent, *this), t));

  // The knob rests 2 points inside the track's end, leading or trailing.
  const qreal travel = track.width() - kKnob - 2 * kKnobPadding;
  // The travel is 40 - 19 - 4 = 17, so the knob's left edge runs from 2 to 19 and is at 10.5
  // halfway. Right to left, `1 - t` swaps the two ends.
  const qreal leading = kKnobPadding + travel * (layoutDirection() == Qt::RightToLeft ? 1 - t : t);
  const QRectF knob(track.left() + leading, track.top() + kKnobPadding, kKnob, kKnob);
  QPainterPath circle;
  circle.addEllipse(knob);
  fillWithShadow(painter, circle, Qt::white, QColor::fromRgbF(0, 0, 0, 0.18), QPointF(0, 0.8), 1.2);
}

}  // namespace tolv::app
