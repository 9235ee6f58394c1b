#pragma once

#include <cstdint>

namespace tolv::bench {

// What the process asked of the allocator and of the copying routines since
// it started: malloc, calloc and realloc calls (every operator new comes
// through malloc) with the bytes they asked for, and memcpy and memmove
// calls with the bytes they moved. A benchmark linking work_counters.cpp
// counts all of them, from every thread and library; copies a compiler
// makes inline are not calls and are not counted.
struct WorkCounts {
  std::uint64_t allocations = 0;
  std::uint64_t allocated_bytes = 0;
  std::uint64_t copies = 0;
  std::uint64_t copied_bytes = 0;

  WorkCounts operator-(const WorkCounts& before) const {
    return {allocations - before.allocations, allocated_bytes - before.allocated_bytes, copies - before.copies,
            copied_bytes - before.copied_bytes};
  }
};

WorkCounts work_counts();

}  // namespace tolv::bench
