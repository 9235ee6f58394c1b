#pragma once

#include <QSizeF>

namespace tolv::app {

// How a picture is scaled and shifted so that it exactly covers a target
// around a focus point: the smaller picture dimension fills the target, the
// other overflows, and the focus lands at the target's centre unless that
// would show an edge of the picture, in which case that edge meets the
// target's edge.
struct CoverPlacement {
  double scale = 1;
  // Pixels of the scaled picture cut off on its left and on its top; never
  // negative.
  double offsetX = 0;
  double offsetY = 0;
};

// `source` and `target` in pixels; the focus as fractions of the picture's
// width from its left edge and of its height from its top edge. Focus values
// outside 0…1 act as the nearest edge.
CoverPlacement coverPlacement(QSizeF source, QSizeF target, double focusX, double focusY);

}  // namespace tolv::app
