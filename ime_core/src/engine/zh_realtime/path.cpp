/*
 * Ranks sentence hypotheses and keeps a lane's best 32. An insertion first settles the new path
 * against its duplicate, then places it by Path::before, so the list stays sorted best first.
 */
#include "engine/zh_realtime/path.h"

#include <algorithm>

#include "base/total_order.h"

namespace ime::zh_realtime {
namespace {

int mode_class(std::uint8_t mode) { return mode == 1 ? 1 : mode == 3 ? 3 : 0; }

// Before the last position, paths that differ in context, pending text or single_chars can still
// continue differently, so both stay.
bool duplicates(const Path& a, const Path& b, bool terminal) {
  if (a.flags != b.flags || a.mode != b.mode || a.text != b.text) return false;
  return terminal || (a.context == b.context && a.single_chars == b.single_chars && a.pending == b.pending);
}

}  // namespace

bool Path::before(const Path& a, const Path& b) {
  if (const auto order = total_order(a.rank_score, b.rank_score); order != 0) return order > 0;
  if (mode_class(a.mode) != mode_class(b.mode)) return mode_class(a.mode) < mode_class(b.mode);
  return std::lexicographical_compare(a.arcs.begin(), a.arcs.end(), b.arcs.begin(), b.arcs.end());
}

bool Beam::insert(SharedPath path, bool terminal) {
  const auto duplicate = std::find_if(paths_.begin(), paths_.end(), [&](const SharedPath& kept) {
    return duplicates(*kept, *path, terminal);
  });
  if (duplicate != paths_.end()) {
    if (!Path::before(*path, **duplicate)) return false;
    // Erasing frees a place and the better path lands no later than it, so a replacement never
    // meets the width limit and returns false.
    paths_.erase(duplicate);
  }
  const auto at =
      std::upper_bound(paths_.begin(), paths_.end(), path,
                       [](const SharedPath& a, const SharedPath& b) { return Path::before(*a, *b); });
  if (at - paths_.begin() >= static_cast<std::ptrdiff_t>(kWidth)) return true;
  paths_.insert(at, std::move(path));
  if (paths_.size() <= kWidth) return false;
  paths_.resize(kWidth);
  return true;
}

}  // namespace ime::zh_realtime
