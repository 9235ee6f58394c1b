/*
 * Records a new lock in one pass over the old ones, sorting each into displaced, dropped or kept,
 * and keeps offsets in step with the changed input.
 */
#include "learning/choice_event/input_sources.h"

#include <algorithm>

namespace ime::choice_event {

void LockSource::shift(std::uint64_t new_length, std::uint64_t old_length) {
  // Unsigned wrap-around is the subtraction here: a lock never moves below 0.
  start = start + new_length - old_length;
  end = end + new_length - old_length;
  for (LockSource& inner : displaced) inner.shift(new_length, old_length);
}

void InputSources::lock(std::uint64_t start, std::string_view source, std::string_view replacement) {
  const std::uint64_t end = start + source.size();
  std::vector<LockSource> kept;
  std::vector<LockSource> displaced;
  for (LockSource& existing : locks) {
    if (existing.start >= start && existing.end <= end) {
      displaced.push_back(std::move(existing));
    } else if (existing.start < end && existing.end > start) {
      continue;  // partly overwritten: its letters are gone
    } else {
      if (existing.start >= end) existing.shift(replacement.size(), source.size());
      kept.push_back(std::move(existing));
    }
  }

  std::string typed;
  std::uint64_t from = 0;
  for (const LockSource& inner : displaced) {
    // displaced is in start order without overlaps, so the gap before a lock is never negative.
    // For source "ni'426" with "ni'" typed as "64", the parts "", "64" and "426" give "64426".
    typed.append(source.substr(from, inner.start - start - from));
    typed.append(inner.typed);
    from = inner.end - start;
  }
  typed.append(source.substr(from));

  // This moves displaced away, so typed has to be built first.
  kept.push_back(LockSource{std::string(replacement), std::string(source), std::move(typed),
                            std::move(displaced), start, start + replacement.size(), counter});
  ++counter;
  locks = std::move(kept);
  // The new lock was appended last, though kept locks may lie behind it.
  sort();
}

void InputSources::sort() {
  std::stable_sort(locks.begin(), locks.end(),
                   [](const LockSource& a, const LockSource& b) { return a.start < b.start; });
}

}  // namespace ime::choice_event
