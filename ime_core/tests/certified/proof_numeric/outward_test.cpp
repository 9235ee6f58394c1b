/*
 * Checks directed rounding on doubles bit by bit: up and down move a value to its next neighbour,
 * and the product, quotient, sum and power helpers compute in ordinary double arithmetic and then
 * step outward. Refusals come back as a Result whose message is compared in full, so the wording
 * is part of what is tested. Most checks go through tables that name each case, and one compares
 * the steps with std::nextafter on random bit patterns. Bit patterns are used because +0 and -0
 * compare equal as doubles.
 */
#include "certified/proof_numeric/outward.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace ime::proof_numeric {
namespace {

constexpr const char* kNonfiniteText = "domain_error: nonfinite operation/certificate";
constexpr double kMax = std::numeric_limits<double>::max();

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }
double from_bits(std::uint64_t b) { return std::bit_cast<double>(b); }
// The smallest positive subnormal, 2^-1074. One step from either zero lands on it or on its
// negative.
const double kTiny = from_bits(1);

// Both zeros act as one point: up gives the bits 1 and down gives the bits 0x8000000000000001,
// whatever the sign of the zero. Stepping back onto zero keeps the sign of the argument, so
// up(-tiny) is -0 and down(+tiny) is +0.
TEST(Outward, StepsAroundZeroFollowTheSignRules) {
  struct Case {
    const char* name;
    // A plain function pointer lets one table drive both up and down.
    Result<double> (*step)(double);
    double x;
    std::uint64_t expected_bits;
  };
  const Case cases[] = {
      {"up(+0)", up, 0.0, 1},
      {"up(-0)", up, -0.0, 1},
      {"down(+0)", down, 0.0, 0x8000000000000001ULL},
      {"down(-0)", down, -0.0, 0x8000000000000001ULL},
      {"up(-tiny) is -0", up, -kTiny, 0x8000000000000000ULL},
      {"down(+tiny) is +0", down, kTiny, 0},
      {"up(1)", up, 1.0, bits(1.0000000000000002)},
      {"down(1)", down, 1.0, bits(0.9999999999999999)},
      {"up(-1)", up, -1.0, bits(-0.9999999999999999)},
      {"down(-1)", down, -1.0, bits(-1.0000000000000002)},
      {"up(-max)", up, -kMax, bits(std::nextafter(-kMax, 0.0))},
      {"down(max)", down, kMax, bits(std::nextafter(kMax, 0.0))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = c.step(c.x);
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_EQ(bits(*r), c.expected_bits);
  }
}

TEST(Outward, RefusesNonFiniteArgumentsAndResults) {
  for (double x : {INFINITY, -INFINITY, NAN}) {
    EXPECT_EQ(up(x).error().message, kNonfiniteText);
    EXPECT_EQ(down(x).error().message, kNonfiniteText);
    EXPECT_EQ(finite(x).error().message, kNonfiniteText);
  }
  // The step above the largest double would be infinity, so the result is refused although the
  // argument is finite. down(-max) mirrors this.
  EXPECT_EQ(up(kMax).error().message, kNonfiniteText);
  EXPECT_EQ(down(-kMax).error().message, kNonfiniteText);
  // This compares as doubles, so it shows that -0 is accepted but says nothing about the sign of
  // the zero that comes back.
  EXPECT_EQ(*finite(-0.0), 0.0);
  EXPECT_EQ(*finite(kMax), kMax);
}

// Apart from the zeros, the outward steps are the neighbours of IEEE 754.
TEST(Outward, StepsAgreeWithNextafterOnRandomDoubles) {
  // The fixed seed repeats the same patterns on every run, so a failure can be reproduced. Raw
  // bits spread the samples over all exponents, which a uniform range of values would not do.
  std::mt19937_64 rng(20261216);
  int checked = 0;
  for (int i = 0; i < 2'000'000; ++i) {
    const double x = from_bits(rng());
    if (!std::isfinite(x) || x == 0.0) continue;
    ++checked;
    // From the largest finite double nextafter returns infinity, and in that case up must fail
    // instead of returning it. below and down are paired the same way.
    const double above = std::nextafter(x, INFINITY);
    const double below = std::nextafter(x, -INFINITY);
    auto u = up(x);
    auto d = down(x);
    if (std::isfinite(above)) {
      ASSERT_TRUE(u.ok() && bits(*u) == bits(above)) << x;
    } else {
      ASSERT_FALSE(u.ok());
    }
    if (std::isfinite(below)) {
      ASSERT_TRUE(d.ok() && bits(*d) == bits(below)) << x;
    } else {
      ASSERT_FALSE(d.ok());
    }
  }
  // About one pattern in 2048 has the exponent of infinity and NaN, so roughly 1,000 of the
  // 2,000,000 draws are skipped. The limit guards against a loop that passes because it skipped
  // nearly everything.
  EXPECT_GT(checked, 1'900'000);
}

TEST(Outward, ProductsAndQuotientsCheckSignsThenStepOutward) {
  struct Case {
    const char* name;
    Result<double> result;
    // Ignored when error is set; those rows carry 0 here.
    std::uint64_t expected_bits;
    const char* error;
  };
  // Signs are judged by value, so -0 passes as a factor of mul_up but not as a divisor. NaN is
  // reported as nonfinite, ahead of any sign message. mul_down must stay above zero after its
  // step: 1e-200 * 1e-200 underflows to 0, and tiny * 1 is tiny, which steps down to 0, so both
  // are refused. add_up(-1, 1) has the exact sum 0 and still returns the smallest positive double.
  const Case cases[] = {
      {"mul_up(0,5) never stays 0", mul_up(0, 5), 1, nullptr},
      {"mul_up(-0,1) is allowed", mul_up(-0.0, 1), 1, nullptr},
      {"mul_up(3,0.1)", mul_up(3, 0.1), bits(std::nextafter(3 * 0.1, INFINITY)), nullptr},
      {"mul_up(-1,2)", mul_up(-1, 2), 0, "domain_error: negative outward product"},
      {"mul_up(2,-tiny)", mul_up(2, -kTiny), 0, "domain_error: negative outward product"},
      {"mul_up(NaN,1)", mul_up(NAN, 1), 0, kNonfiniteText},
      {"mul_up(max,2)", mul_up(kMax, 2), 0, kNonfiniteText},
      {"div_up(1,3)", div_up(1, 3), bits(std::nextafter(1.0 / 3, INFINITY)), nullptr},
      {"div_up(0,3)", div_up(0, 3), 1, nullptr},
      {"div_up(1,0)", div_up(1, 0), 0, "domain_error: invalid outward quotient"},
      {"div_up(1,-0)", div_up(1, -0.0), 0, "domain_error: invalid outward quotient"},
      {"div_up(-1,2)", div_up(-1, 2), 0, "domain_error: invalid outward quotient"},
      {"div_up(NaN,2)", div_up(NAN, 2), 0, kNonfiniteText},
      {"div_up(1,tiny)", div_up(1, kTiny), 0, kNonfiniteText},
      {"mul_down(3,0.1)", mul_down(3, 0.1), bits(std::nextafter(3 * 0.1, 0.0)), nullptr},
      {"mul_down(0,1)", mul_down(0, 1), 0, "domain_error: nonpositive denominator factor"},
      {"mul_down(1,-2)", mul_down(1, -2), 0, "domain_error: nonpositive denominator factor"},
      {"mul_down underflow", mul_down(1e-200, 1e-200), 0, "domain_error: nonpositive denominator"},
      {"mul_down(tiny,1)", mul_down(kTiny, 1), 0, "domain_error: nonpositive denominator"},
      {"mul_down(max,2)", mul_down(kMax, 2), 0, kNonfiniteText},
      {"add_up(-1,0.5)", add_up(-1, 0.5), bits(-0.49999999999999994), nullptr},
      {"add_up(-1,1)", add_up(-1, 1), 1, nullptr},
      {"power_up(x,0)", power_up(0.5, 0), bits(1.0), nullptr},
      {"power_up(-1,1)", power_up(-1, 1), 0, "domain_error: negative outward product"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.error != nullptr) {
      ASSERT_FALSE(c.result.ok());
      EXPECT_EQ(c.result.error().message, c.error);
    } else {
      ASSERT_TRUE(c.result.ok()) << c.result.error().message;
      EXPECT_EQ(bits(*c.result), c.expected_bits);
    }
  }
}

TEST(Outward, PowerUpStepsOnceForEveryFactor) {
  // 0.5^n is exact, so every product moves exactly one unit above it.
  double expected = 1.0;
  // Traced: 0.5 becomes 0.5 + 2^-53, half of that steps to 0.25 + 2^-53, and half of that steps to
  // 0.125 + 3 * 2^-55. A single step at the end would give only 0.125 + 2^-55.
  for (int i = 0; i < 3; ++i) expected = std::nextafter(expected * 0.5, INFINITY);
  EXPECT_EQ(*power_up(0.5, 3), expected);
  // One unit above the double nearest to 1/3, hence above the true third, so its outward power has
  // to exceed the ordinary one.
  const double third = from_bits(0x3FD5555555555556ULL);
  EXPECT_GT(*power_up(third, 33), std::pow(1.0 / 3, 33));
}

TEST(Outward, BinaryExponentCoversNormalAndSubnormalNumbers) {
  struct Case {
    double x;
    int expected;
  };
  // The expected value is the floor of log2(x). For subnormals it follows the highest set bit:
  // pattern 3 is 3 * 2^-1074, which lies between 2^-1073 and 2^-1072 and gives -1073.
  const Case cases[] = {
      {1.0, 0},          {1.9999999999999998, 0}, {2.0, 1},          {0.75, -1},
      {kMax, 1023},      {0x1p-1022, -1022},      {0x1p-1023, -1023}, {from_bits(0x000FFFFFFFFFFFFFULL), -1023},
      {from_bits(1), -1074}, {from_bits(3), -1073},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(binary_exponent(c.x), c.expected);
  }
}

}  // namespace
}  // namespace ime::proof_numeric
