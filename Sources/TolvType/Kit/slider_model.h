#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QColor>
#include <QRectF>

namespace tolv::app {

// The arithmetic of the kit's integer slider, apart from any widget. The
// slider is 22 points high; 8 points stay free at each end of the track for
// the thumb. Positions are measured from the left edge; right to left, the
// slider mirrors itself (the fill grows from the right, the right end is the
// lower bound).
class SliderModel {
 public:
  static constexpr qreal kHeight = 22;
  static constexpr qreal kThumb = 16;
  static constexpr qreal kFocusRing = 22;

  // One step dot: its rectangle and whether the value has reached it.
  struct Dot {
    QRectF rect;
    bool reached = false;
  };
  struct Geometry {
    QRectF track;
    QRectF fill;
    std::vector<Dot> dots;
    QRectF thumb;
  };
  enum class Move { up, down, left, right };

  // `value` may lie outside lower…upper: it is drawn at the nearer end.
  SliderModel(std::int64_t value, std::int64_t lower, std::int64_t upper, bool rightToLeft);

  std::int64_t span() const { return upper_ - lower_; }
  std::int64_t steps() const { return span() > 0 ? span() : 1; }
  // How far along the range the value is, 0…1, clamped.
  double fraction() const;
  // The fraction as drawn: mirrored right to left.
  double shown() const;

  // The layers for a slider `width` wide; dots only when asked.
  Geometry geometry(qreal width, bool showsTicks) const;

  // The value under the pointer at `x` for a slider `width` wide.
  std::int64_t valueAtPointer(qreal x, qreal width) const;
  // The value an arrow key asks for: up and the reading direction's forward
  // arrow add one, the others take one away.
  std::int64_t valueForMove(Move move) const;
  // What setting `candidate` writes: the candidate clamped to the range, or
  // nothing when that equals the current value.
  std::optional<std::int64_t> write(std::int64_t candidate) const;

 private:
  std::int64_t value_;
  std::int64_t lower_;
  std::int64_t upper_;
  bool rightToLeft_;
};

}  // namespace tolv::app
