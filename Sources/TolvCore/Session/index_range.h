#pragma once

namespace tolv::core {

// The half-open range of list indices [lower, upper).
struct IndexRange {
  int lower = 0;
  int upper = 0;

  constexpr int count() const { return upper - lower; }
  constexpr bool contains(int index) const { return lower <= index && index < upper; }
  friend constexpr bool operator==(const IndexRange&, const IndexRange&) = default;
};

}  // namespace tolv::core
