#include "TolvCore/Session/candidate_navigation.h"

#include <cmath>

namespace tolv::core {

std::vector<int> CandidateNavigation::rowIndices(int index, std::span<const QRectF> frames) {
  if (index < 0 || index >= static_cast<int>(frames.size()) || frames[index].isEmpty()) return {};
  // QRectF::bottom() is the larger y, the top edge in these coordinates.
  const double top = frames[index].bottom();
  std::vector<int> row;
  for (int i = 0; i < static_cast<int>(frames.size()); ++i) {
    if (!frames[i].isEmpty() && std::abs(frames[i].bottom() - top) <= 0.5) row.push_back(i);
  }
  return row;
}

}  // namespace tolv::core
