/*
 * Checks first_where_not, which returns the first index in [lo, hi) where the predicate fails, or
 * hi when it holds throughout. One test compares results and the indexes probed on a small sorted
 * vector; the other counts probes over a huge range with no data behind it.
 */
#include "base/index_search.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace ime {
namespace {

TEST(IndexSearch, FindsTheFirstIndexPastTheLeadingRun) {
  const std::vector<int> sorted = {1, 3, 3, 5, 8};
  struct Case {
    const char* name;
    std::uint32_t lo;
    std::uint32_t hi;
    int below;  // the search is for the first value not below this
    std::uint32_t expected;
  };
  const Case cases[] = {
      {"empty range", 2, 2, 3, 2},          {"before every value", 0, 5, 0, 0},
      {"after every value", 0, 5, 9, 5},    {"first of equal values", 0, 5, 3, 1},
      {"between values", 0, 5, 4, 3},       {"inside a window", 3, 5, 1, 3},
      {"window end bounds it", 0, 2, 8, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint32_t> probed;
    const std::uint32_t at = first_where_not(c.lo, c.hi, [&](std::uint32_t i) {
      probed.push_back(i);
      return sorted[i] < c.below;
    });
    EXPECT_EQ(at, c.expected);
    // An index outside the window could read past the caller's data, so each probe must stay in
    // [lo, hi); the empty range must not probe at all.
    for (const std::uint32_t i : probed) EXPECT_TRUE(i >= c.lo && i < c.hi) << "probed " << i;
  }
}

TEST(IndexSearch, ProbesLogarithmicallyOverWideIndexes) {
  const std::size_t size = std::size_t{1} << 40;
  std::size_t probes = 0;
  const std::size_t at = first_where_not(std::size_t{0}, size, [&](std::size_t i) {
    ++probes;
    return i < size - 7;
  });
  EXPECT_EQ(at, size - 7);
  // With 2^40 indexes there are 2^40 + 1 possible answers, hi included, and halving them takes at
  // most 41 probes.
  EXPECT_LE(probes, 41u);
}

}  // namespace
}  // namespace ime
