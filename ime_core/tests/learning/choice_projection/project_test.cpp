/*
 * Runs the projection, which finds the point of smallest norm satisfying all cuts or a Farkas ray
 * proving there is none. Worked examples fix the exact point, active set, multipliers and step
 * count, and further tables fix the rays and error messages. Budgets limit both steps and time,
 * and a step count continues across calls that share one. A slow exhaustive solver then acts as an
 * independent reference on random small systems. The last test exercises the removal of one active
 * cut by itself.
 */
#include "learning/choice_projection/project.h"

#include <limits>
#include <optional>
#include <random>

#include <gtest/gtest.h>

#include "rat_printer.h"

namespace ime::choice_projection {
namespace {

Rat q(long n, long d = 1) { return Rat::make(n, d); }

Budget fresh_budget(std::uint64_t max_steps = 1000) { return Budget({60, 0}, max_steps); }

// Turns both unwanted outcomes into exceptions, which GoogleTest reports as a failure: an error
// throws here, and an infeasible result makes std::get throw.
Certificate projected(const Result<ProjectionOutcome>& outcome) {
  if (!outcome.ok()) throw std::runtime_error(outcome.error().message);
  return std::get<Projected>(*outcome).certificate;
}

TEST(Project, ReproducesTheWorkedExamples) {
  struct Case {
    const char* name;
    std::vector<Cut> cuts;
    std::size_t n;
    Certificate expected;
  };
  // For 2·x0 + x1 ≥ 5 the multiplier is 5 / (2² + 1²) = 1, giving x = (2, 1). In the first tie the
  // point (1, 1) also makes cut 0 tight, yet only cut 1 stays active, since its normal alone
  // produces the point. Changing the choice among ties can alter the active set or the step count
  // without changing x.
  const Case cases[] = {
      {"no cuts", {}, 2, {{q(0), q(0)}, {}, {}, 1}},
      {"one cut", {{q(5), {2, 1}}}, 2, {{q(2), q(1)}, {0}, {q(1)}, 3}},
      {"dependent second cut", {{q(1), {1}}, {q(2), {1}}}, 1, {{q(2)}, {1}, {q(2)}, 6}},
      {"tie between full and partial step",
       {{q(1), {1, 0}}, {q(2), {1, 1}}},
       2,
       {{q(1), q(1)}, {1}, {q(1)}, 5}},
      {"tie between partial ratios",
       {{q(1), {1, 0}}, {q(1), {0, 1}}, {q(3), {1, 1}}},
       2,
       {{q(3, 2), q(3, 2)}, {2}, {q(3, 2)}, 9}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Budget budget = fresh_budget();
    const Certificate certificate = projected(project(c.cuts, c.n, budget));
    EXPECT_EQ(certificate.x, c.expected.x);
    EXPECT_EQ(certificate.active, c.expected.active);
    EXPECT_EQ(certificate.multipliers, c.expected.multipliers);
    EXPECT_EQ(certificate.steps, c.expected.steps);
    // Holds because the budget is new for each case; the certificate reports the budget's running
    // total.
    EXPECT_EQ(certificate.steps, budget.steps());
  }
}

TEST(Project, ProvesInfeasibilityWithAFarkasRay) {
  struct Case {
    const char* name;
    std::vector<Cut> cuts;
    std::size_t n;
    FarkasRay expected;
  };
  // In the second case 0 ≥ 0 holds and is left out, while 0 ≥ 1 is a contradiction by itself, so
  // the ray names index 1 alone.
  const Case cases[] = {
      {"opposite cuts", {{q(1), {1}}, {q(0), {-1}}}, 1, {{0, q(1)}, {1, q(1)}}},
      {"zero normal with positive bound", {{q(0), {0, 0}}, {q(1), {0, 0}}}, 2, {{1, q(1)}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Budget budget = fresh_budget();
    const auto outcome = project(c.cuts, c.n, budget);
    ASSERT_TRUE(outcome.ok()) << outcome.error().message;
    ASSERT_TRUE(std::holds_alternative<Infeasible>(*outcome));
    EXPECT_EQ(std::get<Infeasible>(*outcome).ray, c.expected);
  }
}

TEST(Project, FailsWithItsMessages) {
  // Each square fits, but root² + root² is about 1.8·10^19, above the limit of about 9.2·10^18.
  // That separates the sum check from the product check, where 2^32 · 2^32 = 2^64 is already too
  // large.
  const std::int64_t root = 3037000499;  // largest integer whose square fits in 64 bits
  struct Case {
    const char* name;
    std::vector<Cut> cuts;
    std::size_t n;
    std::uint64_t max_steps;
    std::string message;
  };
  // The first case has a budget of zero steps and still reports dimensions, so that check comes
  // before the first step. One step is needed even without cuts, and a single cut takes three in
  // the worked example, so two run out.
  const Case cases[] = {
      {"too many coefficients", {{q(1), {1, 0, 0}}}, 2, 0, "constraint dimensions differ"},
      {"no steps", {{q(1), {1, 0}}}, 2, 0, "projection resource budget exhausted"},
      {"no steps without cuts", {}, 2, 0, "projection resource budget exhausted"},
      {"steps run out", {{q(1), {1, 0}}}, 2, 2, "projection resource budget exhausted"},
      {"product overflow", {{q(1), {std::int64_t{1} << 32}}}, 1, 100, "normal product overflow"},
      {"sum overflow", {{q(1), {root, root}}}, 2, 100, "normal sum overflow"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Budget budget = fresh_budget(c.max_steps);
    const auto outcome = project(c.cuts, c.n, budget);
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().message, c.message);
  }
}

TEST(Project, StopsWhenTheTimeLimitIsReached) {
  // Plenty of steps remain, so only the zero time limit can cause the failure.
  Budget spent({0, 0}, 100);
  const auto outcome = project({{q(1), {1}}}, 1, spent);
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error().message, "projection resource budget exhausted");

  // A clock that runs out during the proof of the point.
  auto now = std::chrono::steady_clock::time_point{};
  int ticks = 0;
  // The first six reads of the clock return 0 ns and later ones 10 ns, which reaches the limit.
  // The stopping place therefore depends on how often the clock is read; adding or removing a
  // budget check moves it.
  Budget late({0, 10}, 100, [&] { return now + std::chrono::nanoseconds(ticks++ >= 6 ? 10 : 0); });
  const auto late_outcome = project({{q(1), {1}}}, 1, late);
  ASSERT_FALSE(late_outcome.ok());
  EXPECT_EQ(late_outcome.error().message, "projection resource budget exhausted");
}

// The two checks made here count as steps, so the three steps of the one-cut example end at 5.
TEST(Project, CountsStepsOnASharedBudget) {
  Budget budget = fresh_budget();
  ASSERT_TRUE(budget.check().ok());
  ASSERT_TRUE(budget.check().ok());
  EXPECT_EQ(projected(project({{q(5), {2, 1}}}, 2, budget)).steps, 5u);
}

// Brute force: the minimum-norm point has a linearly independent active set S
// with x = A_Sᵀ λ and A_S x = b_S; try every subset, keep the feasible points
// and take the one of smallest norm. No feasible point means infeasible.
std::optional<std::vector<Rat>> solve_on_subset(const std::vector<Cut>& cuts,
                                                const std::vector<std::size_t>& subset, std::size_t n) {
  // Substituting x = A_Sᵀ λ into A_S x = b_S gives (A_S A_Sᵀ) λ = b_S, stored with b_S as the last
  // column. An empty subset skips all the loops and yields the origin.
  const std::size_t m = subset.size();
  std::vector<std::vector<Rat>> system(m, std::vector<Rat>(m + 1));
  for (std::size_t i = 0; i < m; ++i) {
    for (std::size_t j = 0; j < m; ++j) {
      // Plain 64-bit arithmetic is enough here: the random test uses coefficients from −2 to 2 and
      // at most three of them, so the sum stays within ±12.
      std::int64_t dot = 0;
      for (std::size_t k = 0; k < n; ++k)
        dot += cuts[subset[i]].coefficients[k] * cuts[subset[j]].coefficients[k];
      system[i][j] = Rat::from_int(dot);
    }
    system[i][m] = cuts[subset[i]].bound;
  }
  for (std::size_t col = 0; col < m; ++col) {
    std::size_t pivot = col;
    while (pivot < m && system[pivot][col].is_zero()) ++pivot;
    if (pivot == m) return std::nullopt;  // dependent normals
    std::swap(system[pivot], system[col]);
    // Clears the column above the pivot as well as below it, so no back substitution is needed and
    // each multiplier is a single division later.
    for (std::size_t row = 0; row < m; ++row) {
      if (row == col || system[row][col].is_zero()) continue;
      // Taken before the inner loop, which overwrites system[row][col].
      const Rat factor = div(system[row][col], system[col][col]);
      for (std::size_t k = col; k <= m; ++k)
        system[row][k] = sub(system[row][k], mul(factor, system[col][k]));
    }
  }
  std::vector<Rat> x(n);
  for (std::size_t i = 0; i < m; ++i) {
    // A negative multiplier is not rejected. For normals (1, 0) and (1, 1) with bounds 1 and 3 the
    // multipliers are −1 and 2 and x = (1, 2). Such a point is only a candidate: if feasible, its
    // norm cannot be below the minimum, which another subset supplies.
    const Rat lambda = div(system[i][m], system[i][i]);
    for (std::size_t k = 0; k < n; ++k) x[k] = add(x[k], mul_i64(lambda, cuts[subset[i]].coefficients[k]));
  }
  return x;
}

std::optional<std::vector<Rat>> brute_force(const std::vector<Cut>& cuts, std::size_t n) {
  std::optional<std::vector<Rat>> best;
  std::optional<Rat> best_norm;
  // Mask 0 is the empty active set, whose point is the origin. The shift needs fewer than 32 cuts;
  // the random test makes at most five, so at most 32 subsets.
  for (std::uint32_t mask = 0; mask < (1u << cuts.size()); ++mask) {
    std::vector<std::size_t> subset;
    for (std::size_t k = 0; k < cuts.size(); ++k) {
      if (mask & (1u << k)) subset.push_back(k);
    }
    // More than n normals in n dimensions are linearly dependent, so elimination would reject them
    // anyway.
    if (subset.size() > n) continue;
    auto x = solve_on_subset(cuts, subset, n);
    if (!x) continue;
    bool feasible = true;
    for (const auto& cut : cuts)
      feasible = feasible && !(sparse_dot(sparse_entries(cut.coefficients), *x) < cut.bound);
    if (!feasible) continue;
    Rat norm;
    for (const auto& value : *x) norm = add(norm, mul(value, value));
    // Several subsets can give the same point. Keeping the first loses nothing, because a convex
    // feasible set has just one point of smallest norm.
    if (!best_norm || norm < *best_norm) {
      best_norm = norm;
      best = std::move(x);
    }
  }
  return best;
}

TEST(Project, AgreesWithBruteForceOnRandomSmallSystems) {
  // The fixed seed lets a failing trial be rerun, with its number shown by the trace below.
  std::mt19937_64 random(2026);
  int projected_count = 0;
  int infeasible_count = 0;
  for (int trial = 0; trial < 4000; ++trial) {
    const std::size_t n = 1 + random() % 3;
    const std::size_t k = random() % 6;
    std::vector<Cut> cuts;
    for (std::size_t c = 0; c < k; ++c) {
      // Bounds have numerators from −4 to 4 over denominators from 1 to 3. Together with
      // coefficients from −2 to 2, these small ranges often give zero, repeated or opposite
      // normals, the degenerate cases worth testing.
      Cut cut{Rat::make(static_cast<long>(random() % 9) - 4, 1 + static_cast<long>(random() % 3)), {}};
      for (std::size_t j = 0; j < n; ++j)
        cut.coefficients.push_back(static_cast<std::int64_t>(random() % 5) - 2);
      cuts.push_back(std::move(cut));
    }
    SCOPED_TRACE(trial);
    Budget budget = fresh_budget(100000);
    const auto outcome = project(cuts, n, budget);
    ASSERT_TRUE(outcome.ok()) << outcome.error().message;
    const auto expected = brute_force(cuts, n);
    if (const auto* point = std::get_if<Projected>(&*outcome)) {
      ++projected_count;
      // The proof is checked before the comparison, so a wrong certificate is told apart from a
      // disagreement with the reference.
      ASSERT_TRUE(verify_kkt(cuts, point->certificate, [] { return Status(); }).ok());
      ASSERT_TRUE(expected.has_value());
      ASSERT_EQ(point->certificate.x, *expected);
    } else {
      ++infeasible_count;
      ASSERT_TRUE(verify_ray(cuts, std::get<Infeasible>(*outcome).ray, n).ok());
      ASSERT_FALSE(expected.has_value());
    }
  }
  // Guards the generator: if a change to the ranges made nearly all systems feasible or
  // infeasible, one branch above would hardly be tested.
  EXPECT_GT(projected_count, 1000);
  EXPECT_GT(infeasible_count, 100);
}

TEST(RemoveActive, DowndatesTheInverseGramMatrix) {
  // Normals (1, 0) and (1, 1): Gram [[1, 1], [1, 2]], inverse [[2, -1], [-1, 1]].
  std::vector<std::size_t> active = {4, 7};
  std::vector<Rat> multipliers = {q(1), q(2)};
  RatMatrix inverse = {{q(2), q(-1)}, {q(-1), q(1)}};
  // The last argument is a position in active, not a cut ID: position 0 removes cut 4. The
  // remaining inverse entry becomes 1 − (−1)·(−1)/2 = 1/2, and the multiplier 2 is kept as it was,
  // not solved again.
  remove_active(active, multipliers, inverse, 0);
  EXPECT_EQ(active, (std::vector<std::size_t>{7}));
  EXPECT_EQ(multipliers, (std::vector<Rat>{q(2)}));
  EXPECT_EQ(inverse, (RatMatrix{{q(1, 2)}}));  // inverse of the Gram matrix [[2]]
}

}  // namespace
}  // namespace ime::choice_projection
