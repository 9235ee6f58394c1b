/*
 * Computes the scale and the cut-off that make a picture fill a target around a focus point,
 * handling each axis separately once the common scale is known.
 */
#include "TolvType/Backdrops/backdrop_cover.h"

#include <algorithm>

namespace tolv::app {
namespace {

// The focus point at the centre, kept inside the scaled picture.
double offsetAlong(double focus, double scaledLength, double targetLength) {
  const double offset = focus * scaledLength - targetLength / 2;
  if (offset <= 0) return 0;
  if (scaledLength - targetLength <= 0) return 0;
  // Focus 0.9 on 400 pixels with a target of 100 asks for 310 and gets 300.
  return std::min(offset, scaledLength - targetLength);
}

}  // namespace

CoverPlacement coverPlacement(QSizeF source, QSizeF target, double focusX, double focusY) {
  const double scale = std::max(target.width() / source.width(), target.height() / source.height());
  return {scale, offsetAlong(focusX, source.width() * scale, target.width()),
          offsetAlong(focusY, source.height() * scale, target.height())};
}

}  // namespace tolv::app
