/*
 * Maps a scroll range onto a slot and back again. The visible share sets the knob's length, the
 * value sets its place, and a knob position converts back to a value. Both directions measure
 * travel as slot length minus knob length, so they have to change together.
 */
#include "TolvType/Kit/scroller_geometry.h"

#include <algorithm>
#include <cmath>

namespace tolv::app {
namespace {

qreal slotLength(const ScrollerState& state) {
  return isVertical(state.bounds) ? state.bounds.height() : state.bounds.width();
}

}  // namespace

bool isVertical(const QRectF& bounds) { return bounds.height() > bounds.width(); }

qreal knobProportion(const ScrollerState& state) {
  // Widened before subtracting, so extreme int bounds cannot overflow.
  const qreal range = static_cast<qreal>(state.maximum) - state.minimum;
  if (range <= 0) return 1;
  const qreal page = std::max(state.pageStep, 0);
  // A range of 0 to 300 with a page of 100 gives 100 / 400, a quarter.
  return page / (range + page);
}

QRectF knobRect(const ScrollerState& state) {
  const qreal length = slotLength(state);
  // The slot's length overrides the minimum: a share of 10 points grows to 18, but a 12-point slot
  // gets a 12-point knob.
  const qreal knobLength = std::min(length, std::max(length * knobProportion(state), kMinimumKnobLength));
  const qreal range = static_cast<qreal>(state.maximum) - state.minimum;
  const qreal position =
      range <= 0 ? 0 : std::clamp((state.value - state.minimum) / range, 0.0, 1.0) * (length - knobLength);
  const QRectF& b = state.bounds;
  return isVertical(b) ? QRectF(b.left(), b.top() + position, b.width(), knobLength)
                       : QRectF(b.left() + position, b.top(), knobLength, b.height());
}

QRectF insetForDrawing(const QRectF& rect, bool vertical) {
  const qreal dx = vertical ? 4 : 1;
  const qreal dy = vertical ? 1 : 4;
  return rect.adjusted(dx, dy, -dx, -dy);
}

std::vector<ScrollerFill> scrollerFills(const ScrollerState& state) {
  if (knobProportion(state) >= 1) return {};
  const bool vertical = isVertical(state.bounds);
  std::vector<ScrollerFill> fills{{insetForDrawing(state.bounds, vertical), 0.08}};
  const QRectF knob = insetForDrawing(knobRect(state), vertical);
  // A vertical scroller 8 points wide loses 4 on each side, leaving no knob to fill.
  if (knob.width() > 0 && knob.height() > 0) fills.push_back({knob, state.enabled ? 0.55 : 0.25});
  return fills;
}

int valueForKnobStart(const ScrollerState& state, qreal knobStart) {
  const QRectF knob = knobRect(state);
  const qreal travel = slotLength(state) - (isVertical(state.bounds) ? knob.height() : knob.width());
  // The knob fills the slot, so there is no travel to divide by.
  if (travel <= 0) return state.minimum;
  const qreal share = std::clamp(knobStart / travel, 0.0, 1.0);
  return state.minimum +
         static_cast<int>(std::lround(share * (static_cast<qreal>(state.maximum) - state.minimum)));
}

}  // namespace tolv::app
