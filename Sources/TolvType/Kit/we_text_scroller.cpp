/*
 * Draws a scroll bar by hand and turns presses and drags into value changes. Painting and the
 * mouse handlers take a fresh scrollerState and pass it to the shared geometry functions, so a hit
 * is tested against the current knob. A press on the knob stores the grab offset, moves use it,
 * and the release clears it.
 */
#include "TolvType/Kit/we_text_scroller.h"

#include <QMouseEvent>
#include <QPainter>

#include "TolvType/Kit/kit_colors.h"

namespace tolv::app {
namespace {

// Thick enough for a 6-point knob after the 4-point inset on each side.
constexpr int kThickness = 14;

}  // namespace

WeTextScroller::WeTextScroller(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

QSize WeTextScroller::sizeHint() const {
  return orientation() == Qt::Vertical ? QSize(kThickness, 2 * kThickness)
                                       : QSize(2 * kThickness, kThickness);
}

ScrollerState WeTextScroller::scrollerState() const {
  return {QRectF(rect()), minimum(), maximum(), pageStep(), value(), isEnabled()};
}

void WeTextScroller::paintEvent(QPaintEvent*) {
  const QColor ink = resolved(kitPalette().textSecondary, *this);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  for (const auto& fill : scrollerFills(scrollerState())) {
    painter.setBrush(withOpacity(ink, fill.alpha));
    painter.drawRoundedRect(fill.rect, 3, 3);
  }
}

qreal WeTextScroller::along(const QPointF& point) const {
  return isVertical(QRectF(rect())) ? point.y() : point.x();
}

void WeTextScroller::mousePressEvent(QMouseEvent* event) {
  // A proportion of 1 or more leaves the knob nowhere to go; the ignored press is then offered to
  // the parent widget.
  if (event->button() != Qt::LeftButton || knobProportion(scrollerState()) >= 1) {
    event->ignore();
    return;
  }
  const QRectF knob = knobRect(scrollerState());
  const qreal knobStart = isVertical(QRectF(rect())) ? knob.top() : knob.left();
  const qreal at = along(event->position());
  if (knob.contains(event->position())) {
    // Keeping the offset stops the knob from jumping under the pointer: with the knob at 40 and a
    // press at 46 it is 6, so a pointer at 60 asks for a knob start of 54.
    grab_ = at - knobStart;
    setSliderDown(true);
  } else {
    triggerAction(at < knobStart ? SliderPageStepSub : SliderPageStepAdd);
  }
  event->accept();
}

void WeTextScroller::mouseMoveEvent(QMouseEvent* event) {
  if (!grab_) return;
  setValue(valueForKnobStart(scrollerState(), along(event->position()) - *grab_));
  event->accept();
}

void WeTextScroller::mouseReleaseEvent(QMouseEvent* event) {
  if (grab_) setSliderDown(false);
  grab_.reset();
  event->accept();
}

}  // namespace tolv::app
