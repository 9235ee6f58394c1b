#pragma once

#include <vector>

#include <QRectF>

namespace tolv::app {

// The geometry of the kit's thin scroller, apart from any widget. Points, in
// the scroller's own coordinates; the scroller is vertical when its bounds are
// taller than wide.
struct ScrollerState {
  QRectF bounds;
  int minimum = 0;
  int maximum = 0;
  int pageStep = 0;
  int value = 0;
  bool enabled = true;
};

// One rounded fill (corner radius 3) in the secondary text colour at `alpha`.
struct ScrollerFill {
  QRectF rect;
  qreal alpha = 0;
};

// The least length of a knob, so that a long document keeps a knob to grab.
inline constexpr qreal kMinimumKnobLength = 18;

bool isVertical(const QRectF& bounds);
// The share of the content that is visible: 1 when everything fits.
qreal knobProportion(const ScrollerState& state);
// The knob's rectangle before the inset: as long as the visible share of the
// slot (at least kMinimumKnobLength), placed by the value.
QRectF knobRect(const ScrollerState& state);
// The inset of the slot and the knob: 4 points across the scroller and 1
// along it.
QRectF insetForDrawing(const QRectF& rect, bool vertical);
// What the scroller draws, slot first: nothing while everything is visible;
// the slot at alpha 0.08; the knob at 0.55, or 0.25 when disabled, unless the
// inset leaves it empty.
std::vector<ScrollerFill> scrollerFills(const ScrollerState& state);
// The value that puts the knob's leading edge at `knobStart` along the slot,
// clamped to the range.
int valueForKnobStart(const ScrollerState& state, qreal knobStart);

}  // namespace tolv::app
