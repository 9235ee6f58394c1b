/*
 * Checks total_order on each pair from an ascending list of doubles, where it must agree with the
 * order of their positions. Unlike `<=>`, it puts -0.0 before 0.0 and ranks NaNs by sign at the
 * two ends.
 */
#include "base/total_order.h"

#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace ime {
namespace {

TEST(TotalOrder, OrdersEveryDoubleIncludingZerosAndNaNs) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> ascending = {-nan, -inf, -1.0, -0.0, 0.0, 5e-324, 1.0, inf, nan};
  for (std::size_t i = 0; i < ascending.size(); ++i) {
    for (std::size_t j = 0; j < ascending.size(); ++j) {
      EXPECT_EQ(total_order(ascending[i], ascending[j]), i <=> j) << i << " " << j;
    }
  }
}

}  // namespace
}  // namespace ime
