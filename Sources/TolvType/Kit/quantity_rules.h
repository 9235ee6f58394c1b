#pragma once

#include <cstdint>
#include <optional>

#include <QString>

namespace tolv::app {

// The rules of the kit's quantity control over a closed range, apart from
// any widget.
struct QuantityRange {
  std::int64_t lower = 0;
  std::int64_t upper = 0;

  std::int64_t clamp(std::int64_t value) const;
  // Whether the button of `step` (−1 or +1) can act on `value`: not at or
  // beyond the bound it moves toward.
  bool canStep(std::int64_t value, int step) const;
  // The value after one click of the button of `step`, clamped.
  std::int64_t stepped(std::int64_t value, int step) const;
  // The value typed in the number field: a plain whole number within the
  // range (surrounding spaces and a sign allowed); none for anything else,
  // which leaves the value as it is.
  std::optional<std::int64_t> parse(const QString& text) const;
};

// The filled share of a progress bar: 0 without a positive total or value,
// else value / total, at most 1.
double progressFraction(std::int64_t value, std::int64_t total);

// The rotation of a spinner at `seconds` since 1 January 2001 UTC, in
// degrees: one turn every 0.9 s, locked to the clock so that every spinner
// turns in step.
double spinnerAngle(double seconds);

// The stroke width of a spinner `size` points wide: an eighth of it, at
// least 1.5 points.
double spinnerLineWidth(double size);

}  // namespace tolv::app
