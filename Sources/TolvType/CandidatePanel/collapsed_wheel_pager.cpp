/*
 * Adds up trackpad deltas in a sum kept between calls and answers once per gesture when it reaches
 * the threshold; wheel notches are answered straight away without it.
 */
#include "TolvType/CandidatePanel/collapsed_wheel_pager.h"

#include <cmath>

namespace tolv::app {

std::optional<bool> CollapsedWheelPager::handle(const Event& event, bool rtl) {
  if (event.cancelled || event.momentum) return std::nullopt;
  if (event.begins || (!event.hasPhase && (!timestamp || event.timestamp - *timestamp > kPause))) {
    accumulated = 0;
    paged = false;
  }
  timestamp = event.timestamp;

  // The larger axis counts, dy on a tie, with its sign set so that positive means forward: dx 2,
  // dy -5 gives 5.
  const double delta = std::abs(event.dx) <= std::abs(event.dy) ? -event.dy : rtl ? event.dx : -event.dx;
  if (event.precise) {
    if (paged) return std::nullopt;
    // A change of direction starts the sum over.
    accumulated = (delta * accumulated < 0 ? 0 : accumulated) + delta;
    if (std::abs(accumulated) < kThreshold) return std::nullopt;
    paged = true;
    return accumulated > 0;
  }
  if (delta == 0) return std::nullopt;
  return delta > 0;
}

}  // namespace tolv::app
