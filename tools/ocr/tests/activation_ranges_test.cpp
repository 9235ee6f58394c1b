#include "activation_ranges.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace nuvesk::ocr::tools {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Ranges widen run after run; a value that is not finite (a division by
// zero somewhere in a run) must not stretch a range to infinity or poison it.
TEST(ActivationRanges, WidenOverRunsAndLeaveOutValuesNotFinite) {
  ActivationRanges ranges;
  ranges.Add("conv", std::vector<float>{0.5f, -1.0f, 2.0f});
  ranges.Add("conv", std::vector<float>{kNaN, 3.5f, -kInfinity});
  ranges.Add("conv", std::vector<float>{1.0f});
  ranges.Add("act", std::vector<float>{kInfinity, 0.25f});
  ranges.Add("only_nan", std::vector<float>{kNaN, kNaN});
  ranges.Add("empty", std::vector<float>{});

  EXPECT_EQ(ranges.size(), 2u);
  EXPECT_EQ(ranges.ToJson(), nlohmann::json::parse(R"({"act": [0.25, 0.25], "conv": [-1.0, 3.5]})"));
}

}  // namespace
}  // namespace nuvesk::ocr::tools
