/*
 * Checks the synthetic model against probabilities worked out by hand, then its bounds against
 * drawn models. A prediction starts from the word's unigram, blends in matching bigram and trigram
 * rows and adds a weighted personal share; the complete intervals must enclose the logarithm of
 * the result. The tests set the fields of a Model directly, and most call validate before they
 * read probabilities. kStartMarker is a context that stands in for a missing previous word, never
 * a word to predict.
 */
#include "certified/proof_synthetic/model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "certified/proof_numeric/log_score.h"
#include "synthetic_case.h"

namespace ime::proof_synthetic {
namespace {

using proof_search::TransitionContext;

// Three words have the IDs 0 to 2, so 3 is the first invalid one. Row counts are divided by the
// total of 10: a count of 4 is worth 0.4.
Model small_model() {
  Model model;
  model.unigram = {0.2, 0.3, 0.1};
  model.total = 10;
  model.probability_floor = 1e-9;
  return model;
}

TEST(SyntheticModel, ASingleWordWithoutRowsIsValid) {
  Model model;
  model.unigram = {0.4};
  model.total = 1;
  model.probability_floor = 1e-9;
  ASSERT_TRUE(model.validate().ok());
  EXPECT_EQ(*model.fused({}, 0, false), 0.4);
  EXPECT_EQ(model.fused({}, 1, false).error().message, "domain_error: word ID");
  // A zero unigram is replaced by the floor, so the probability keeps a finite logarithm.
  model.unigram = {0.0};
  EXPECT_EQ(*model.fused({}, 0, false), 1e-9);
}

// Each case changes a fresh small_model and expects one exact message. Where a change breaks
// several rules, the message also fixes which check runs first, so reordering the checks in
// validate can fail this test.
TEST(SyntheticModel, ValidationNamesTheFirstFault) {
  struct Case {
    const char* name;
    std::function<void(Model&)> change;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"no words", [](Model& m) { m.unigram.clear(); }, "domain_error: model header"},
      {"zero total", [](Model& m) { m.total = 0; }, "domain_error: model header"},
      {"zero floor", [](Model& m) { m.probability_floor = 0; }, "domain_error: model header"},
      {"negative unigram", [](Model& m) { m.unigram[1] = -0.1; }, "domain_error: unigram"},
      {"nan unigram", [](Model& m) { m.unigram[1] = NAN; }, "domain_error: unigram"},
      {"bigram context",
       [](Model& m) {
         m.bigram_rows.push_back({3, {}});
       },
       "domain_error: word ID"},
      {"duplicate bigram",
       [](Model& m) {
         m.bigram_rows = {{kStartMarker, {}}, {kStartMarker, {}}};
       },
       "domain_error: duplicate bi"},
      {"retained mass",
       [](Model& m) {
         // A row holds its (word, count) entries and then its retained mass. The counts 2 + 3 = 5
         // exceed the retained 4.
         m.bigram_rows.push_back({0, {{{1, 2}, {2, 3}}, 4}});
       },
       "domain_error: complete row retained mass"},
      {"retained above total",
       [](Model& m) {
         m.bigram_rows.push_back({0, {{}, 11}});
       },
       "domain_error: complete row retained mass"},
      {"count above total",
       [](Model& m) {
         // Entry and retained mass both exceed the total of 10. The coefficients message shows
         // that entries are checked before the mass, which alone is at fault in the case above.
         m.bigram_rows.push_back({0, {{{1, 11}}, 11}});
       },
       "domain_error: complete row coefficients"},
      {"repeated row word",
       [](Model& m) {
         m.bigram_rows.push_back({0, {{{1, 1}, {1, 1}}, 2}});
       },
       "domain_error: complete row coefficients"},
      {"trigram previous marker",
       [](Model& m) {
         // The marker is refused as the nearer context word but accepted as the older one, as the
         // duplicate case below shows.
         m.trigram_rows.push_back({0, kStartMarker, {}});
       },
       "domain_error: word ID"},
      {"duplicate trigram",
       [](Model& m) {
         m.trigram_rows = {{kStartMarker, 1, {}}, {kStartMarker, 1, {}}};
       },
       "domain_error: duplicate tri"},
      {"negative mass", [](Model& m) { m.personal_mass = -1; }, "domain_error: personal mass/weight"},
      {"infinite weight", [](Model& m) { m.personal_weight = INFINITY; },
       "domain_error: personal mass/weight"},
      {"alias word",
       [](Model& m) {
         m.aliases = {{0, 3}};
       },
       "domain_error: word ID"},
      {"alias twice",
       [](Model& m) {
         m.aliases = {{0, 1}, {0, 2}};
       },
       "domain_error: aliases"},
      {"alias chain",
       [](Model& m) {
         // An alias must reach its canonical word in one step, but here 0 maps to 1 and 1 maps on
         // to 2.
         m.aliases = {{0, 1}, {1, 2}};
       },
       "domain_error: aliases"},
      {"personal alias",
       [](Model& m) {
         // Personal evidence must be keyed by canonical words, and 0 is only an alias of 1.
         m.aliases = {{0, 1}};
         m.personal_unigram = {{0, 1.0}};
       },
       "domain_error: personal unigram"},
      {"personal twice",
       [](Model& m) {
         m.personal_unigram = {{1, 1.0}, {1, 2.0}};
       },
       "domain_error: personal unigram"},
      {"personal negative",
       [](Model& m) {
         m.personal_unigram = {{1, -1.0}};
       },
       "domain_error: personal unigram"},
      {"pair overflow",
       [](Model& m) {
         // 1e308 is finite by itself, but pair weights count double in the personal share, and
         // 2e308 does not fit a double.
         m.personal_pair = {{0, 1, 1e308}};
       },
       "domain_error: nonfinite operation/certificate"},
      {"pair alias",
       [](Model& m) {
         m.aliases = {{2, 1}};
         m.personal_pair = {{2, 1, 1.0}};
       },
       "domain_error: personal pair"},
      {"pair twice",
       [](Model& m) {
         m.personal_pair = {{0, 1, 1.0}, {0, 1, 1.0}};
       },
       "domain_error: personal pair"},
      {"root previous", [](Model& m) { m.root_previous = 3; }, "domain_error: word ID"},
      {"block alias",
       [](Model& m) {
         m.aliases = {{2, 1}};
         m.canonical_block = {2};
       },
       "domain_error: canonical block"},
      {"pair block alias",
       [](Model& m) {
         m.aliases = {{2, 1}};
         m.canonical_pair_block = {{0, 2}};
       },
       "domain_error: canonical pair block"},
      {"root excluded", [](Model& m) { m.root_excluded = {3}; }, "domain_error: word ID"},
      {"root unpaired", [](Model& m) { m.root_unpaired = {kStartMarker}; }, "domain_error: word ID"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model model = small_model();
    c.change(model);
    auto valid = model.validate();
    ASSERT_FALSE(valid.ok());
    EXPECT_EQ(valid.error().message, c.message);
  }
  Model self_alias = small_model();
  // A word mapped to itself is no chain, so 0 still reaches 1 in one step. A word without an alias
  // is its own canonical word.
  self_alias.aliases = {{0, 1}, {1, 1}};
  EXPECT_TRUE(self_alias.validate().ok());
  EXPECT_EQ(self_alias.canonical(0), 1u);
  EXPECT_EQ(self_alias.canonical(2), 2u);
}

TEST(SyntheticModel, InterpolatesTheStartRowAtHalfWeight) {
  Model model = small_model();
  model.bigram_rows = {{kStartMarker, {{{0, 2}, {1, 2}}, 4}}};
  ASSERT_TRUE(model.validate().ok());
  // The row at full weight would give 0.2 * (1 - 0.4) + 2 / 10 = 0.32. Half of that plus half of
  // the unigram 0.2 makes 0.26.
  EXPECT_DOUBLE_EQ(*model.fused({}, 0, false), 0.26);
  EXPECT_EQ(*model.fused({}, 0, false), *model.fused({std::nullopt, kStartMarker}, 0, false));
  EXPECT_EQ(*model.factor_lower_probability(std::nullopt, 0, nullptr), *model.fused({}, 0, false));
}

TEST(SyntheticModel, InterpolatesBigramAndTrigramRowsOfRealContexts) {
  Model model = small_model();
  model.bigram_rows = {{0, {{{1, 4}}, 4}}};
  model.trigram_rows = {{2, 0, {{{1, 1}}, 1}}};
  ASSERT_TRUE(model.validate().ok());
  // The retained 4 of 10 scales the unigram by 0.6, and the count of 4 adds 0.4: 0.18 + 0.4 =
  // 0.58.
  const double bigram = 0.3 * (1 - 0.4) + 4.0 / 10;
  EXPECT_DOUBLE_EQ(*model.fused({std::nullopt, 0}, 1, false), bigram);
  // The trigram row repeats that step on the bigram result: 0.58 * 0.9 + 0.1 = 0.622. The context
  // (1, 0) has no trigram row and stays at 0.58.
  EXPECT_DOUBLE_EQ(*model.fused({2, 0}, 1, false), bigram * (1 - 0.1) + 1.0 / 10);
  EXPECT_DOUBLE_EQ(*model.fused({1, 0}, 1, false), bigram);
  // Word 2 is missing from the row but is still scaled down by it, from 0.1 to 0.06.
  EXPECT_DOUBLE_EQ(*model.fused({std::nullopt, 0}, 2, false), 0.1 * 0.6);
}

TEST(SyntheticModel, MixesPersonalEvidenceWithItsBlocks) {
  Model model = small_model();
  model.personal_mass = 10;
  model.personal_weight = 0.5;
  model.aliases = {{2, 1}};
  model.personal_unigram = {{1, 4.0}};
  model.personal_pair = {{0, 1, 6.0}, {1, 0, 0.0}};
  ASSERT_TRUE(model.validate().ok());
  // Word 2 reads the evidence of its canonical word 1: max(4, 2 * 6) / 20.
  EXPECT_DOUBLE_EQ(*model.fused({std::nullopt, 0}, 2, false), 0.1 + 0.5 * 0.6);
  // The context 2 is read as its canonical word 1. No pair (1, 1) exists, so the unigram evidence
  // 4 / 20 = 0.2 remains.
  EXPECT_DOUBLE_EQ(*model.fused({std::nullopt, 2}, 1, false), 0.3 + 0.5 * 0.2);
  // A pair of weight 0 leaves the unigram part.
  EXPECT_DOUBLE_EQ(*model.fused({std::nullopt, 1}, 0, false), 0.2);

  Model blocked = model;
  // Blocks name canonical words, so blocking (0, 1) also reaches word 2. Without the pair the
  // evidence falls from 12 / 20 to 4 / 20, giving 0.2; blocking word 1 as well leaves the bare
  // 0.1.
  blocked.canonical_pair_block = {{0, 1}};
  EXPECT_DOUBLE_EQ(*blocked.fused({std::nullopt, 0}, 2, false), 0.1 + 0.5 * 0.2);
  blocked.canonical_block = {1};
  EXPECT_DOUBLE_EQ(*blocked.fused({std::nullopt, 0}, 2, false), 0.1);
}

TEST(SyntheticModel, RootTransitionsFollowTheRootRules) {
  Model model = small_model();
  model.personal_mass = 10;
  model.personal_weight = 1;
  model.personal_pair = {{0, 1, 5.0}};
  model.root_previous = 0;
  ASSERT_TRUE(model.validate().ok());
  // A root transition without a previous word takes its personal pair from root_previous: (0, 1)
  // adds 0.5. The same call off the root gets nothing.
  EXPECT_DOUBLE_EQ(*model.fused({}, 1, true), 0.3 + 0.5);
  EXPECT_DOUBLE_EQ(*model.fused({}, 1, false), 0.3);
  model.root_unpaired = {1};
  EXPECT_DOUBLE_EQ(*model.fused({}, 1, true), 0.3);
  // Cleared first, so that the exclusion alone explains the next results. At the root an excluded
  // word loses its personal share even with an explicit previous word; off the root it keeps it,
  // 0.3 + 0.5 = 0.8.
  model.root_unpaired.clear();
  model.root_excluded = {1};
  EXPECT_DOUBLE_EQ(*model.fused({std::nullopt, 0}, 1, true), 0.3);
  EXPECT_DOUBLE_EQ(*model.fused({std::nullopt, 0}, 1, false), 0.8);
}

TEST(SyntheticModel, TransitionCountsEveryCallAndLogsTheProbability) {
  const Model model = small_model();
  EXPECT_EQ(*model.transition({}, 1, false, nullptr), *proof_numeric::log_score(0.3));
  ImeQueryToken token;
  token.cancel();
  EXPECT_EQ(model.transition({}, 1, false, &token).error().message, "cancelled");
  EXPECT_EQ(model.transition({}, 7, false, nullptr).error().message, "domain_error: word ID");
  // The cancelled call and the failed one count too, and the counter advances although the model
  // is const.
  EXPECT_EQ(model.transition_calls, 3u);
}

TEST(SyntheticModel, FactorsPassCandidatesThrough) {
  const Model model = small_model();
  const std::vector<std::uint32_t> candidates{2, 0};
  auto with_previous = model.factor_recent(1, candidates, nullptr);
  ASSERT_TRUE(with_previous.ok());
  EXPECT_EQ(with_previous->variant, 0);
  // The candidates come back in the order given, 2 before 0, not sorted.
  EXPECT_EQ(with_previous->first, candidates);
  EXPECT_EQ(with_previous->second, candidates);
  EXPECT_TRUE(model.factor_recent(std::nullopt, candidates, nullptr)->second.empty());
  EXPECT_EQ(*model.factor_context({1, 0}, 2, candidates, nullptr), candidates);
  ImeQueryToken token;
  token.cancel();
  EXPECT_EQ(model.factor_context({}, 2, candidates, &token).error().message, "cancelled");
  EXPECT_EQ(model.factor_lower_probability(std::nullopt, 3, nullptr).error().message,
            "domain_error: word ID");
  EXPECT_EQ(model.cache_context({1, 0}), (TransitionContext{1, 0}));
}

TEST(SyntheticModel, RecentSourceRaisesWordsByTheirRows) {
  Model model = small_model();
  model.bigram_rows = {{0, {{{1, 4}, {2, 0}}, 4}}, {kStartMarker, {{{2, 6}}, 6}}};
  model.trigram_rows = {{kStartMarker, 0, {{{2, 5}}, 5}}};
  ASSERT_TRUE(model.validate().ok());
  auto source = model.recent_source(nullptr);
  ASSERT_TRUE(source.ok()) << source.error().message;
  EXPECT_EQ(source->default_context(), kStartMarker);
  EXPECT_DOUBLE_EQ(source->upper(0, 1), 0.3 * 0.6 + 0.4);
  // The trigram row of (start, 0) raises word 2 above its bigram value.
  EXPECT_DOUBLE_EQ(source->upper(0, 2), 0.1 * 0.6 * 0.5 + 0.5);
  // The start row enters at half weight here as well: 0.07 + 0.3 = 0.37.
  EXPECT_DOUBLE_EQ(source->upper(std::nullopt, 2), 0.1 * (0.5 + 0.5 * 0.4) + 0.5 * 0.6);
  // Row 0 does not list word 0, so its bound stays at the unigram 0.2 instead of the scaled 0.12:
  // looser, but still an upper bound.
  EXPECT_EQ(source->upper(0, 0), 0.2);
}

TEST(SyntheticModel, AdditiveBoundsAddThePersonalShare) {
  Model model = small_model();
  model.bigram_rows = {{kStartMarker, {{{2, 6}}, 6}}, {1, {{{0, 3}}, 3}}};
  auto source = model.recent_source(nullptr);
  ASSERT_TRUE(source.ok());
  auto bounds = additive_probability_bounds(*source, {{0, 0.5}, {2, 0.25}}, nullptr);
  ASSERT_TRUE(bounds.ok()) << bounds.error().message;
  EXPECT_EQ(bounds->defaults.at(0), 0.2 + 0.5);
  EXPECT_EQ(bounds->global.at(2), 0.25 + source->uppers()[2]);
  // The start row yields two entries for word 2, one under no context and one under the marker,
  // each 0.37 + 0.25 = 0.62. The row of word 1 adds (1, 0), which makes three.
  EXPECT_EQ(bounds->recent.at({std::nullopt, 2}), source->upper(std::nullopt, 2) + 0.25);
  EXPECT_EQ(bounds->recent.at({kStartMarker, 2}), source->upper(std::nullopt, 2) + 0.25);
  EXPECT_EQ(bounds->recent.at({1, 0}), source->upper(1, 0) + 0.5);
  EXPECT_EQ(bounds->recent.size(), 3u);

  auto empty = additive_probability_bounds(*source, {}, nullptr);
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->defaults.empty() && empty->recent.empty() && empty->global.empty());
  EXPECT_EQ(additive_probability_bounds(*source, {{0, -1.0}}, nullptr).error().message,
            "domain_error: negative synthetic personal bound");
  EXPECT_EQ(additive_probability_bounds(*source, {{0, NAN}}, nullptr).error().message,
            "domain_error: nonfinite operation/certificate");
}

// The complete intervals hold the log-probability of every word in every
// context, root or not, for random models.
TEST(SyntheticModel, BoundsHoldEveryTransition) {
  const auto envelope = proof_numeric::Envelope::create();
  ASSERT_TRUE(envelope.ok());
  for (std::uint64_t seed = 1; seed <= 400; ++seed) {
    SCOPED_TRACE(seed);
    const Model model = tolv::tools::draw_case(seed, {}).model;
    auto bounds = model.bounds(*envelope);
    ASSERT_TRUE(bounds.ok()) << bounds.error().message;
    const auto words = static_cast<std::uint32_t>(model.unigram.size());
    std::vector<std::optional<std::uint32_t>> contexts{std::nullopt, kStartMarker};
    for (std::uint32_t w = 0; w < words; ++w) contexts.push_back(w);
    // Older and previous contexts are combined freely, including no word and the marker. A model
    // of three words gives 5 * 5 * 3 * 2 = 150 transitions.
    for (const auto& older : contexts) {
      for (const auto& previous : contexts) {
        for (std::uint32_t word = 0; word < words; ++word) {
          for (const bool root : {false, true}) {
            auto score = model.transition({older, previous}, word, root, nullptr);
            ASSERT_TRUE(score.ok());
            const auto& interval = bounds->intervals.at(word);
            // The intervals hold logarithms, like the result of transition, while uppers holds
            // plain probabilities and is compared with fused.
            EXPECT_LE(interval.lo, *score);
            EXPECT_GE(interval.hi, *score);
            EXPECT_LE(*model.fused({older, previous}, word, root), bounds->uppers[word]);
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace ime::proof_synthetic
