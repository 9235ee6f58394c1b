/*
 * Checks that correct_equivalent raises a chosen row to the top of its page by changing signed
 * weights, and that the weights stay as they were when nothing is needed, the input is refused or
 * the budget runs out. The fixture tests take the receipt of a shown row with row_path, pass it on
 * as an Observation together with its query, and read the page again with first_row. The receipt
 * has to be read before the correction that uses it. The seeded test starts from learnt weights
 * and recomputes scores, margins and the change in exact rationals, so its verdict does not rest
 * on the corrector's own arithmetic.
 */
#include "owner/choice_learning/correction.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gmpxx.h>

#include "engine/realtime_product/training_analysis.h"
#include "owner/choice_folder.h"

namespace ime::choice_learning {
namespace {

using choice_observation::FeatureCounts;
using choice_observation::ObservedChoice;
using choice_projection::Budget;
using choice_receipt::ChoiceQuery;
using choice_receipt::NativeChoicePath;
using signed_choice::Feature;
using signed_choice::SignedChoiceState;
using testing::choice_query;

// The pair is seconds and nanoseconds, so this allows a minute, and the tests using it are not
// meant to meet the time limit.
Budget roomy_budget() { return Budget({60, 0}, 1'000'000); }

// The receipt of the row showing `word` on a fresh page of the query.
NativeChoicePath row_path(const engine::Engine& engine, const ChoiceQuery& query, const std::string& word) {
  auto analysis = engine.zh_analyze_realtime_controlled(query, nullptr);
  EXPECT_TRUE(analysis.ok()) << analysis.error().message;
  // Candidates and paths are parallel lists. A row may carry no receipt; such a row is passed over
  // even if its word matches, and the search goes on.
  for (std::size_t i = 0; i < analysis->candidates.size(); ++i)
    if (analysis->candidates[i].w == word && analysis->paths[i]) return *analysis->paths[i];
  // ADD_FAILURE does not stop the test, so an empty receipt is returned and the caller runs on
  // with the failure already recorded.
  ADD_FAILURE() << "no row " << word << " for " << query.keys;
  return {};
}

// The condition is tested again in the return because EXPECT_TRUE goes on after a failure, and
// front() on an empty list is undefined.
std::string first_row(const engine::Engine& engine, const ChoiceQuery& query) {
  auto analysis = engine.zh_analyze_realtime_controlled(query, nullptr);
  EXPECT_TRUE(analysis.ok() && !analysis->candidates.empty());
  return analysis.ok() && !analysis->candidates.empty() ? analysis->candidates.front().w : "";
}

// The engine is opened from the folder in a member initialiser, so folder_ must stay declared
// before engine_. GoogleTest builds a new fixture for each test, so weights corrected in one test
// do not reach the next.
class CertifiedCorrection : public ::testing::Test {
 protected:
  testing::ChoiceFolder folder_;
  engine::Engine engine_ = folder_.open();
};

TEST_F(CertifiedCorrection, LeavesATargetShownFirstAsItIs) {
  const ChoiceQuery query = choice_query("shijian");
  const std::string first = first_row(engine_, query);
  ASSERT_EQ(first, "时间");
  const SignedChoiceState before = engine_.zh_choice_state();
  Budget budget = roomy_budget();
  const std::vector<Observation> observations{{query, row_path(engine_, query, first)}};
  auto outcome = correct_equivalent(engine_, observations, "me", budget);
  ASSERT_TRUE(outcome.ok()) << outcome.error().debug_text();
  EXPECT_FALSE(outcome->corrected);
  EXPECT_FALSE(outcome->changed);
  // One analysis finds the target already in front, so no projection follows it.
  EXPECT_EQ(outcome->projections, 0u);
  EXPECT_EQ(outcome->analyses, 1u);
  EXPECT_EQ(engine_.zh_choice_state(), before);
}

TEST_F(CertifiedCorrection, PutsTheChosenRowFirstUnderTheSameQuery) {
  // Both queries run on the same engine_, so "shi" starts from the weights that the correction of
  // "shijian" left behind. The ASSERT_NE makes sure the target still trails at that point.
  for (const ChoiceQuery& query : {choice_query("shijian"), choice_query("shi")}) {
    SCOPED_TRACE(query.keys);
    const std::string target = query.keys == "shi" ? "时" : "事件";
    ASSERT_NE(first_row(engine_, query), target);
    Budget budget = roomy_budget();
    const std::vector<Observation> observations{{query, row_path(engine_, query, target)}};
    auto outcome = correct_equivalent(engine_, observations, "me", budget);
    ASSERT_TRUE(outcome.ok()) << outcome.error().debug_text();
    EXPECT_TRUE(outcome->corrected);
    EXPECT_TRUE(outcome->changed);
    EXPECT_GE(outcome->projections, 1u);
    EXPECT_GE(outcome->constraints, 1u);
    // The first analysis finds the target trailing, and each projection is followed by another
    // that looks at the new page: one projection makes two analyses.
    EXPECT_EQ(outcome->analyses, outcome->projections + 1) << "one pass more than projections";
    EXPECT_EQ(first_row(engine_, query), target);
    // The writer's record holds the change; the word's weight went up.
    EXPECT_TRUE(engine_.zh_choice_state().actors().contains("me"));
    EXPECT_GT(engine_.zh_choice_state().get(Feature::word(target)), 0.0);

    // Corrected once, the same choice needs nothing more.
    Budget again = roomy_budget();
    // The receipt is read anew from the corrected page, since the weights have changed since the
    // first one was taken.
    const std::vector<Observation> same{{query, row_path(engine_, query, target)}};
    auto second = correct_equivalent(engine_, same, "me", again);
    ASSERT_TRUE(second.ok()) << second.error().debug_text();
    EXPECT_FALSE(second->corrected);
    EXPECT_FALSE(second->changed);
  }
}

TEST_F(CertifiedCorrection, RefusesTargetsThatAreNotOneIntactChoice) {
  const ChoiceQuery query = choice_query("shijian");
  const NativeChoicePath target = row_path(engine_, query, "事件");
  (void)target.identity();  // read once, so that a later change shows
  // The copy is made after identity() was read, so it carries the digest of the unaltered receipt
  // while its action changes.
  NativeChoicePath altered = target;
  altered.action.s = 0.5;
  const std::string message = "correction requires an intact complete target for each equivalent query";
  // One case for each broken condition: two different targets for the same query, a receipt from a
  // page without context given to a query with the context 我, and a receipt changed after its
  // digest was taken.
  const std::vector<std::vector<Observation>> cases = {
      {{query, row_path(engine_, query, "事件")}, {query, row_path(engine_, query, "时间")}},
      {{choice_query("shijian", {"我"}), target}},
      {{query, altered}},
  };
  const SignedChoiceState before = engine_.zh_choice_state();
  for (const auto& observations : cases) {
    Budget budget = roomy_budget();
    auto outcome = correct_equivalent(engine_, observations, "me", budget);
    ASSERT_FALSE(outcome.ok());
    ASSERT_NE(outcome.error().failed(), nullptr);
    EXPECT_EQ(outcome.error().failed()->text, message);
    // The state is compared after each case on the one shared engine, so a refusal that left a
    // partial change would show at once.
    EXPECT_EQ(engine_.zh_choice_state(), before);
  }
}

TEST_F(CertifiedCorrection, RestoresTheWeightsWhenTheBudgetRunsOutAtAnyPoint) {
  const ChoiceQuery query = choice_query("shijian");
  const NativeChoicePath target = row_path(engine_, query, "事件");
  const std::vector<Observation> observations{{query, target}};
  const SignedChoiceState before = engine_.zh_choice_state();
  // Each reading of the clock advances it by one tick; the limit is reached
  // after `limit` readings, so every time check of the call gets its turn.
  bool finished = false;
  // The loop stops at the first limit under which the correction completes. Every smaller limit
  // must have failed with the budget error and the old weights. The bound of 400 only keeps the
  // loop finite; the check of finished after it proves that completion was reached.
  for (std::int64_t limit = 1; limit < 400 && !finished; ++limit) {
    SCOPED_TRACE("clock readings allowed: " + std::to_string(limit));
    // Each limit works on its own copy, so engine_ keeps the uncorrected weights that `before` and
    // the receipt belong to.
    engine::Engine engine = engine_;
    std::int64_t ticks = 0;
    const auto start = std::chrono::steady_clock::time_point{};
    // The clock returns 0, 1, 2, 3 nanoseconds after start on successive readings; with limit 3
    // the fourth reading stands at the limit. The lambda holds ticks by reference, so ticks has to
    // outlive the budget, and being declared inside the loop it starts from zero for every limit.
    Budget budget({0, static_cast<std::uint32_t>(limit)}, 1'000'000,
                  [&] { return start + std::chrono::nanoseconds(ticks++); });
    auto outcome = correct_equivalent(engine, observations, "me", budget);
    if (outcome.ok()) {
      finished = true;
      EXPECT_TRUE(outcome->changed);
      continue;
    }
    ASSERT_NE(outcome.error().failed(), nullptr) << outcome.error().debug_text();
    EXPECT_EQ(outcome.error().failed()->text, "projection resource budget exhausted");
    EXPECT_EQ(engine.zh_choice_state(), before);
  }
  EXPECT_TRUE(finished);
}

TEST(CorrectionError, PrintsItsKindAndPayload) {
  EXPECT_EQ(CorrectionError(CorrectionError::Failed{"a \"b\"\n"}).debug_text(), "Failed(\"a \\\"b\\\"\\n\")");
  CorrectionError::Infeasible infeasible;
  infeasible.fields = {Feature::word("甲"), Feature::pair("甲", "乙")};
  // Coefficients stand in the order of the fields, one for each. The numbers only have to exercise
  // the printer: a whole rational keeps its denominator, as 1/1, and a negative one carries its
  // sign in front, as -3/2.
  infeasible.cuts = {{choice_projection::Rat::from_int(1), {1, -1}},
                     {choice_projection::Rat::make(-3, 2), {-1, 1}}};
  infeasible.ray = {{0, choice_projection::Rat::from_int(1)}, {1, choice_projection::Rat::from_int(1)}};
  EXPECT_EQ(
      CorrectionError(infeasible).debug_text(),
      "Infeasible { fields: [Word(\"甲\"), Pair(\"甲\", \"乙\")], cuts: [Cut { bound: 1/1, coefficients: "
      "[1, -1] }, Cut { bound: -3/2, coefficients: [-1, 1] }], ray: [(0, 1/1), (1, 1/1)] }");
}

// Exact checks of a finished correction, in GMP's own rationals: every
// comparable competitor of the target now trails it by a margin of 1 (less
// only the binary64 rounding of the new weights), and the change of the
// weights is the smallest that does so: a non-negative combination of the
// requirements that are tight.
struct ExactCheck {
  // Met when the sum of each coefficient times the change of its feature's weight is at least the
  // bound.
  struct Requirement {
    std::map<Feature, mpq_class> coefficients;
    mpq_class bound;
  };

  // A finite double is a binary fraction, so the conversion loses nothing: 0.1 becomes the exact
  // value that binary64 stores, not 1/10. NaN and infinity have no such value.
  static mpq_class exact(double x) { return mpq_class(x); }

  static FeatureCounts features(const ObservedChoice& choice) {
    FeatureCounts counts;
    choice.program.features(counts);
    return counts;
  }

  // The part of the score that does not depend on signed weights: the model and extra parts of
  // each step, plus the terminal operations with their signs. std::get throws if the program is
  // not a NativeProgram.
  static mpq_class base(const ObservedChoice& choice) {
    const auto& program = std::get<choice_observation::NativeProgram>(choice.program.value);
    mpq_class sum = 0;
    for (const auto& step : program.steps) sum += exact(step.model_part) + exact(step.extra_part);
    // Negating an mpq_class yields an expression object in gmpxx, so the subtracting arm is
    // wrapped to give both arms one type.
    for (const auto& term : program.terminal.operations())
      sum += term.subtract ? mpq_class(-exact(term.amount)) : exact(term.amount);
    return sum;
  }

  // A feature counts as often as it occurs: seen twice with weight 0.5 it adds 1.
  static mpq_class score(const ObservedChoice& choice, const SignedChoiceState& weights) {
    mpq_class sum = base(choice);
    for (const auto& [feature, count] : features(choice)) sum += count * exact(weights.get(feature));
    return sum;
  }

  // target - competitor over the weight change must reach the bound.
  static Requirement requirement(const ObservedChoice& target, const ObservedChoice& competitor,
                                 const SignedChoiceState& before) {
    // Features that both choices share cancel to a coefficient of zero, because changing their
    // weight moves both scores alike.
    Requirement made;
    for (const auto& [feature, count] : features(target)) made.coefficients[feature] += count;
    for (const auto& [feature, count] : features(competitor)) made.coefficients[feature] -= count;
    // The bound is what the old weights still lack for a lead of 1. A target trailing by 0.25
    // gives 1 - (-0.25) = 1.25; one already leading by 3 gives -2, which no change at all
    // satisfies.
    made.bound = 1 - (score(target, before) - score(competitor, before));
    return made;
  }
};

TEST(CertifiedCorrectionExactly, ReverifiesTheProjectedWeightsOnSeededCases) {
  std::mt19937 random(61);
  // 2^-30, about 9.3e-10, leaves room for rounding the projected weights to binary64; all other
  // arithmetic in the check is exact.
  const mpq_class tolerance(1, 1 << 30);
  int corrected = 0;
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    testing::ChoiceFolder folder;
    engine::Engine engine = folder.open();
    // Learnt weights to start from, so that the change is measured from a
    // point other than zero.
    SignedChoiceState start;
    // Eighths from -1 to 1 are exact in binary64, so the starting weights bring in no rounding of
    // their own.
    std::uniform_int_distribution<int> eighths(-8, 8);
    const std::map<Feature, double> initial = {{Feature::word("时间"), eighths(random) / 8.0},
                                               {Feature::word("事件"), eighths(random) / 8.0},
                                               {Feature::word("实践"), eighths(random) / 8.0},
                                               {Feature::word("时"), eighths(random) / 8.0}};
    ASSERT_TRUE(start.commit_local("earlier", start.frontier(), initial).ok());
    engine.zh_choice_model_mut().signed_state = start;
    // Rounds 2, 5, 8 and 11 use "shi", the other eight "shijian".
    const ChoiceQuery query = choice_query(round % 3 == 2 ? "shi" : "shijian");

    // Observed before the correction, because the competitors that the correction had to overtake
    // are those of this page.
    auto before = engine.zh_choice_observe(query, nullptr);
    ASSERT_TRUE(before.ok()) << before.error().message;
    ASSERT_TRUE(before->observation);
    const auto& page = before->page;
    const auto& training = *before->observation;
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < page.candidates.size(); ++i)
      if (page.paths[i] && page.paths[i]->action.n == query.keys.size()) rows.push_back(page.candidates[i].w);
    ASSERT_GE(rows.size(), 2u);
    // Index 0 is never drawn: with four rows the remainder is 0 to 2 and the index 1 to 3. The
    // assertion of two rows above keeps the divisor from being zero.
    const std::string target = rows[1 + random() % (rows.size() - 1)];
    SCOPED_TRACE("target " + target);
    Budget budget = roomy_budget();
    const std::vector<Observation> observations{{query, row_path(engine, query, target)}};
    auto outcome = correct_equivalent(engine, observations, "me", budget);
    if (!outcome.ok()) {
      // Refusing is allowed; changing anything then is not.
      EXPECT_EQ(engine.zh_choice_state(), start) << outcome.error().debug_text();
      continue;
    }
    ++corrected;
    ASSERT_EQ(first_row(engine, query), target);

    auto after = engine.zh_choice_observe(query, nullptr);
    ASSERT_TRUE(after.ok() && after->observation);
    const SignedChoiceState& weights = engine.zh_choice_state();
    auto fixed = engine.zh_choice_observe_fixed(query, row_path(engine, query, target), nullptr);
    ASSERT_TRUE(fixed.ok()) << fixed.error().message;

    // Every comparable competitor, before and after, with its requirement.
    std::vector<ExactCheck::Requirement> requirements;
    // Both pages are searched, since changed weights may bring up competitors that the first page
    // did not show. One found on both adds its requirement twice, which the elimination below has
    // to cope with.
    const std::vector<ObservedChoice>* observed_lists[] = {&training.candidates,
                                                           &after->observation->candidates};
    for (const auto* observed : observed_lists) {
      for (const ObservedChoice& competitor : *observed) {
        if (!competitor.comparable || competitor.path.action.w == target ||
            competitor.path.action.n != query.keys.size())
          continue;
        const mpq_class margin = ExactCheck::score(*fixed, weights) - ExactCheck::score(competitor, weights);
        EXPECT_GE(margin, 1 - tolerance) << competitor.path.action.w;
        requirements.push_back(ExactCheck::requirement(*fixed, competitor, start));
      }
    }

    // The change, and the requirements it makes tight.
    std::map<Feature, mpq_class> change;
    // The union of both states catches weights that are present on one side only; differences of
    // zero are then dropped.
    std::set<Feature> touched;
    for (const auto& [feature, total] : weights.totals()) touched.insert(feature);
    for (const auto& [feature, total] : start.totals()) touched.insert(feature);
    for (const Feature& feature : touched) {
      const mpq_class d = ExactCheck::exact(weights.get(feature)) - ExactCheck::exact(start.get(feature));
      if (d != 0) change[feature] = d;
    }
    std::vector<const ExactCheck::Requirement*> tight;
    for (const auto& requirement : requirements) {
      mpq_class reached = 0;
      for (const auto& [feature, c] : requirement.coefficients)
        if (const auto found = change.find(feature); found != change.end()) reached += c * found->second;
      EXPECT_GE(reached, requirement.bound - tolerance);
      // Only requirements met with equality can hold the change in place. One exceeded by more
      // than the tolerance would allow a smaller change and so gets no multiplier.
      if (abs(reached - requirement.bound) <= tolerance) tight.push_back(&requirement);
    }
    ASSERT_FALSE(tight.empty()) << "a correction moves the weights onto some requirement";

    // The change as a combination of the tight requirements: least squares
    // over their Gram matrix, every multiplier non-negative, no remainder.
    const std::size_t m = tight.size();
    const auto dot = [](const std::map<Feature, mpq_class>& a, const std::map<Feature, mpq_class>& b) {
      mpq_class sum = 0;
      for (const auto& [feature, value] : a)
        if (const auto found = b.find(feature); found != b.end()) sum += value * found->second;
      return sum;
    };
    // If the change is a sum of multipliers times tight coefficient vectors, its dot product with
    // each of these vectors gives one linear equation. Row i holds the products with every tight
    // vector, and the extra column m the product with the change.
    std::vector<std::vector<mpq_class>> system(m, std::vector<mpq_class>(m + 1));
    for (std::size_t i = 0; i < m; ++i) {
      for (std::size_t j = 0; j < m; ++j) system[i][j] = dot(tight[i]->coefficients, tight[j]->coefficients);
      system[i][m] = dot(tight[i]->coefficients, change);
    }
    std::vector<std::size_t> pivots;
    // Gauss-Jordan elimination. Rationals make the comparison with zero exact, so no pivot
    // threshold is needed.
    for (std::size_t col = 0, row = 0; col < m && row < m; ++col) {
      std::size_t pivot = row;
      while (pivot < m && system[pivot][col] == 0) ++pivot;
      // A requirement that depends on earlier ones has no pivot, and its multiplier counts as
      // zero. Two equal rows {2, 2} show it: clearing the first column leaves the second row all
      // zero.
      if (pivot == m) continue;
      std::swap(system[pivot], system[row]);
      for (std::size_t r = 0; r < m; ++r) {
        if (r == row || system[r][col] == 0) continue;
        const mpq_class factor = system[r][col] / system[row][col];
        // The factor is computed before this loop because its first pass sets system[r][col] to
        // zero. Columns left of col are already zero in the pivot row.
        for (std::size_t c = col; c <= m; ++c) system[r][c] -= factor * system[row][c];
      }
      pivots.push_back(col);
      ++row;
    }
    std::map<Feature, mpq_class> rebuilt;
    for (std::size_t row = 0; row < pivots.size(); ++row) {
      const mpq_class multiplier = system[row][m] / system[row][pivots[row]];
      EXPECT_GE(multiplier, -tolerance);
      for (const auto& [feature, c] : tight[pivots[row]]->coefficients) rebuilt[feature] += multiplier * c;
    }
    // The comparison runs both ways: each changed weight must be rebuilt, and a rebuilt feature
    // that did not change must come out as nearly zero.
    for (const auto& [feature, d] : change) EXPECT_LE(abs(rebuilt[feature] - d), tolerance) << feature.first;
    for (const auto& [feature, r] : rebuilt) {
      if (!change.contains(feature)) {
        EXPECT_LE(abs(r), tolerance) << feature.first;
      }
    }
  }
  // Refused rounds are skipped above, so without this floor the test could pass with hardly any
  // correction checked.
  EXPECT_GE(corrected, 6);
}

}  // namespace
}  // namespace ime::choice_learning
