/*
 * Two stateless calculations for a scrolling grid: one names the first frame that meets the
 * visible area and how far it is cut off, the other finds the scroll value that uncovers a
 * rectangle.
 */
#include "TolvType/CandidatePanel/candidate_panel_viewport.h"

#include <algorithm>
#include <cmath>

namespace tolv::app {

std::optional<CandidatePanelViewport::Anchor> CandidatePanelViewport::anchor(std::span<const QRectF> frames,
                                                                             const QRectF& clip) {
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const QRectF& frame = frames[i];
    // Touching edges or an empty frame do not count as meeting. A frame whose top is at 110, 40
    // high, under a clip top of 100 gives 10 / 40 = 0.25; one starting lower gives a negative
    // share.
    if (!frame.intersects(clip)) continue;
    // bottom() is the top edge in y-up coordinates.
    return Anchor{static_cast<int>(i), (frame.bottom() - clip.bottom()) / std::max(frame.height(), 1.0)};
  }
  return std::nullopt;
}

int CandidatePanelViewport::revealingValue(const QRectF& wanted, int value, double viewport) {
  if (wanted.top() < value) return static_cast<int>(std::floor(wanted.top()));
  // Rounding up, like rounding the top down above, keeps a fractional edge from being cut off. A
  // bottom at 75.5 with value 10 and viewport 50 gives 26.
  if (wanted.bottom() > value + viewport) return static_cast<int>(std::ceil(wanted.bottom() - viewport));
  return value;
}

}  // namespace tolv::app
