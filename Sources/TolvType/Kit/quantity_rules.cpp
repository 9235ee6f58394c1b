/*
 * Stateless arithmetic for a bounded whole-number control and for progress drawings, in which
 * stepping goes through the clamp.
 */
#include "TolvType/Kit/quantity_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tolv::app {

std::int64_t QuantityRange::clamp(std::int64_t value) const {
  // The upper bound is applied last, so it wins if lower exceeds upper.
  return std::min(std::max(value, lower), upper);
}

bool QuantityRange::canStep(std::int64_t value, int step) const {
  if (step < 0) return value > lower;
  if (step > 0) return value < upper;
  return false;
}

std::int64_t QuantityRange::stepped(std::int64_t value, int step) const {
  // Saturating, so a value at the type's ends cannot overflow.
  if (step > 0 && value > INT64_MAX - step) return clamp(INT64_MAX);
  // The step is negative here, so INT64_MIN - step lies just above the minimum and cannot itself
  // overflow.
  if (step < 0 && value < INT64_MIN - step) return clamp(INT64_MIN);
  return clamp(value + step);
}

std::optional<std::int64_t> QuantityRange::parse(const QString& text) const {
  bool ok = false;
  const qlonglong number = text.trimmed().toLongLong(&ok, 10);
  // Empty text and numbers too large for 64 bits also leave ok false.
  if (!ok || number < lower || number > upper) return std::nullopt;
  return number;
}

double progressFraction(std::int64_t value, std::int64_t total) {
  if (total < 1) return 0;
  const double counted = value < 1 ? 0 : static_cast<double>(std::min(value, total));
  return counted / static_cast<double>(total);
}

double spinnerAngle(double seconds) {
  double phase = std::fmod(seconds, 0.9);
  // fmod keeps the sign of its input: -0.3 s becomes 0.6 s, which gives 240 degrees.
  if (phase < 0) phase += 0.9;
  return phase / 0.9 * 360;
}

double spinnerLineWidth(double size) { return std::max(size * 0.125, 1.5); }

}  // namespace tolv::app
