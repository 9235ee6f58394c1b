#pragma once

#include <optional>

#include <QRectF>
#include <QSizeF>

namespace tolv::app {

// The width a tip gives its text: the measured width rounded up plus 2, at
// most 260 points, where longer texts wrap.
qreal tipTextWidth(qreal measuredWidth);

// Where a tip panel of `size` goes for an anchor at `anchor`, both in screen
// coordinates (y grows downward): centred 6 points below the anchor, above it
// when it would reach below the visible area (no clamp at the top), and kept
// 4 points inside the visible area's left and right edges, the right edge
// winning for a tip wider than the area. Without a visible area, the anchor
// grown by 400 points on every side stands in for it.
QRectF tipPanelFrame(QSizeF size, const QRectF& anchor, const std::optional<QRectF>& visible);

}  // namespace tolv::app
