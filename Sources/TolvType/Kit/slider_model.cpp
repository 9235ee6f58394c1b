/*
 * Maps an integer range to slider drawing and input back to integers. Drawing and pointer reading
 * share the same inset and step count, so the thumb's centre lands where a press picks that value.
 * Pointer and arrow results are only candidates; write() bounds them.
 */
#include "TolvType/Kit/slider_model.h"

#include <algorithm>
#include <cmath>

namespace tolv::app {
namespace {

constexpr qreal kEnd = 8;  // room for half the thumb at each end

}  // namespace

// An upper bound below the lower is raised to it, since std::clamp needs ordered bounds.
SliderModel::SliderModel(std::int64_t value, std::int64_t lower, std::int64_t upper, bool rightToLeft)
    : value_(value), lower_(lower), upper_(std::max(lower, upper)), rightToLeft_(rightToLeft) {}

// Value 3 in 0…10 gives 0.3; an empty range divides by 1, giving 0.
double SliderModel::fraction() const {
  const std::int64_t clamped = std::clamp(value_, lower_, upper_);
  return static_cast<double>(clamped - lower_) / static_cast<double>(steps());
}

double SliderModel::shown() const { return rightToLeft_ ? 1 - fraction() : fraction(); }

SliderModel::Geometry SliderModel::geometry(qreal width, bool showsTicks) const {
  const qreal w = std::max(width - 2 * kEnd, 0.0);
  const qreal cy = kHeight / 2;
  const double f = fraction();
  Geometry g;
  g.track = QRectF(kEnd, cy - 2, w, 4);
  g.fill = QRectF(rightToLeft_ ? kEnd + (1 - f) * w : kEnd, cy - 2, f * w, 4);
  if (showsTicks) {
    for (std::int64_t i = 0; i <= steps(); ++i) {
      const double t =
          span() > 0 ? static_cast<double>(i) / static_cast<double>(span()) : static_cast<double>(i);
      const double p = rightToLeft_ ? 1 - t : t;
      // Reached is judged before mirroring; both sides divide alike, so the dot at the value
      // compares equal.
      g.dots.push_back({QRectF(kEnd + p * w - 3, cy - 3, 6, 6), t <= f});
    }
  }
  g.thumb = QRectF(shown() * w, cy - kThumb / 2, kThumb, kThumb);
  return g;
}

// At width 116, x = 38 gives 30/100, so 0…10 yields 3.
std::int64_t SliderModel::valueAtPointer(qreal x, qreal width) const {
  const qreal w = std::max(width - 2 * kEnd, 0.0);
  double t = w > 0 ? (x - kEnd) / w : 0;
  t = std::clamp(t, 0.0, 1.0);
  if (rightToLeft_) t = 1 - t;
  return lower_ + std::llround(t * static_cast<double>(steps()));
}

std::int64_t SliderModel::valueForMove(Move move) const {
  switch (move) {
    case Move::up:
      return value_ + 1;
    case Move::down:
      return value_ - 1;
    case Move::left:
      return rightToLeft_ ? value_ + 1 : value_ - 1;
    case Move::right:
      return rightToLeft_ ? value_ - 1 : value_ + 1;
  }
  return value_;
}

// Value 15 in 0…10 moved right asks for 16 and writes 10.
std::optional<std::int64_t> SliderModel::write(std::int64_t candidate) const {
  const std::int64_t clamped = std::clamp(candidate, lower_, upper_);
  if (clamped == value_) return std::nullopt;
  return clamped;
}

}  // namespace tolv::app
