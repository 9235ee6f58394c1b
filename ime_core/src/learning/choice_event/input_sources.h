#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ime::choice_event {

// The locked letters of one syllable in a composition's input. Positions
// are absolute byte offsets in the whole input: the consumed parts of all
// selections, then the tail.
struct LockSource {
  std::string text;                   // what stands in the input at [start, end) now
  std::string replaced;               // what stood there when the lock was made
  std::string typed;                  // `replaced` with every displaced lock turned back into its own `typed`
  std::vector<LockSource> displaced;  // the locks that lay wholly inside the replaced span
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  std::uint64_t order = 0;  // the owner's lock counter when the lock was made

  // Moves the lock, and the locks it displaced, by new_length - old_length.
  void shift(std::uint64_t new_length, std::uint64_t old_length);

  friend bool operator==(const LockSource&, const LockSource&) = default;
};

// The locks of one input, sorted by start, never overlapping.
struct InputSources {
  std::vector<LockSource> locks;
  std::uint64_t counter = 0;  // raised by every lock

  // Replaces `source` at `start` by `replacement` and locks the new span.
  // Locks wholly inside the source are displaced into the new lock, locks
  // that overlap it partly are dropped, locks after it move with it.
  void lock(std::uint64_t start, std::string_view source, std::string_view replacement);
  // Orders the locks by start, keeping the order of equal starts.
  void sort();
};

}  // namespace ime::choice_event
