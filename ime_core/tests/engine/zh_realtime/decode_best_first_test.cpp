/*
 * Compares two ways of running the decoder: scoring every pair of neighbouring words, and a
 * best-first search that uses score bounds to skip pairs. Seeded random word graphs and a fake
 * language model are decoded both ways, and the results must agree to the last bit. The model
 * deliberately lets some words score above their bound, but only those it declares exceptional or
 * supported. A final test checks that the search really does less work.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/engine/engine_fixture.h"
#include "engine/zh_realtime/decode.h"
#include "engine/zh_realtime/fake_lm.h"

namespace ime::zh_realtime {
namespace {

using zh_joint_lm::JointContext;

constexpr std::uint32_t kStart = 0xFFFFFFFF;
// Word ids run from 1 to 40, so they never meet the start id, and the score table has one extra
// entry because index 0 is not a word.
constexpr std::uint32_t kWords = 40;

// The fake model with the bound the decoder may use: a word's static score,
// a log factor per previous word, and exceptional words. Transitions of
// other words that the context does not support keep to the bound.
struct BoundedLm : testing::FakeLm {
  std::vector<double> static_scores = std::vector<double>(kWords + 1, 0.0);
  std::set<std::uint32_t> exceptional;

  // Smaller for later previous words, none below -1.
  static double log_factor_after(std::optional<std::uint32_t> previous) {
    // Previous word 1 gives 0.20, word 5 gives 0, and word 25 gives -1.0. The remainder wraps at
    // 26, which gives 0.25 again. A sentence start or no previous word gives 0.
    return previous && *previous != kStart ? 0.25 - 0.05 * static_cast<double>(*previous % 26) : 0.0;
  }
};

}  // namespace

// A specialization has to stand in a namespace that encloses its template, which is why the
// unnamed namespace is closed around it. It must also come before the first use that would
// instantiate the template for this model.
template <>
struct TransitionBounds<BoundedLm> {
  static constexpr bool kAvailable = true;
  static Result<WordBound> word(const BoundedLm& lm, std::uint32_t id) {
    return WordBound{lm.static_scores.at(id), lm.exceptional.contains(id)};
  }
  static std::optional<double> log_factor(const testing::FakeLm::Context& context) {
    return BoundedLm::log_factor_after(context.key.previous);
  }
  // Must equal the floor used when the random scores are made, where nothing is stored below -30.
  static Result<double> floor_score() { return -30.0; }
};

namespace {

// 甲乙 is both one word and the joined text of 甲 and 乙, so different arcs can spell the same
// sentence.
const char* const kTexts[] = {"甲", "乙", "丙", "甲乙", "乙丙", "丁"};

// A random word graph over a few positions with crowded groups, modes,
// swaps and marker bits, a model whose supported and exceptional words
// break the bound, and terminal priors.
struct Case {
  std::vector<WordArc> arcs;
  // One entry per arc, in the order of the arcs.
  std::vector<double> ranking;
  std::size_t positions = 0;
  BoundedLm lm;
  std::optional<std::size_t> focus;
  std::set<std::uint32_t> protected_ids;
};

// The draws come from one generator, so adding, removing or moving one changes everything drawn
// after it for that seed.
Case random_case(std::uint32_t seed) {
  std::mt19937 random(seed);
  const auto uniform = [&](double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random);
  };
  const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  Case c;
  c.positions = 2 + pick(4);
  for (std::uint32_t w = 1; w <= kWords; ++w) {
    c.lm.static_scores[w] = pick(8) == 0 ? -30.0 : uniform(-12.0, -1.0);  // some at the floor
    if (pick(12) == 0) c.lm.exceptional.insert(w);
  }
  for (std::size_t start = 0; start < c.positions; ++start) {
    const std::size_t count = 20 + pick(60);
    for (std::size_t i = 0; i < count; ++i) {
      WordArc arc;
      arc.ordinal = c.arcs.size();
      arc.start = start;
      // An arc covers one to three positions, cut off at the end of the graph. With 3 positions,
      // an arc from 2 that draws the longest span would end at 5 and is set to 3. It still moves
      // forward, because the start is below the number of positions.
      arc.end = std::min(c.positions, start + 1 + pick(3));
      arc.word = 1 + static_cast<std::uint32_t>(pick(kWords));
      arc.text = kTexts[pick(std::size(kTexts))];
      arc.reading = std::make_shared<const std::string>("r");
      arc.bonus = uniform(-3.0, 0.0);
      // Repeated entries set the odds: modes 0 and 1 each come up in two of six draws, and modes 2
      // and 3 in one.
      const std::uint8_t modes[] = {0, 0, 1, 1, 2, 3};
      arc.mode = modes[pick(std::size(modes))];
      const std::uint8_t flags[] = {0, 0, kInexactFlag, kInexactFlag, kSwappedFlag, kCorrectedFlag};
      arc.flags = flags[pick(std::size(flags))];
      c.arcs.push_back(arc);
      c.ranking.push_back(uniform(-10.0, 0.0));
    }
  }
  if (pick(2) == 0) c.focus = pick(c.positions);
  if (pick(3) == 0) c.protected_ids.insert(1 + static_cast<std::uint32_t>(pick(kWords)));

  std::vector<std::optional<std::uint32_t>> previous{kStart};
  for (std::uint32_t w = 1; w <= kWords; ++w) previous.push_back(w);
  for (const std::optional<std::uint32_t> before : previous) {
    std::vector<std::uint32_t>& supported = c.lm.support[before];
    for (std::uint32_t w = 1; w <= kWords; ++w) {
      const double bound = BoundedLm::log_factor_after(before) + c.lm.static_scores[w];
      if (pick(10) == 0) supported.push_back(w);
      // Words are visited in rising order, so the last supported word equals this one only if it
      // was added just above. Comparing the last entry is therefore a full membership test.
      const bool free = c.lm.exceptional.contains(w) || (!supported.empty() && supported.back() == w);
      // Below the bound, sometimes on it; beyond it only where allowed.
      double score = pick(4) == 0 ? bound : bound - uniform(0.0, 2.0);
      if (free) score = bound + uniform(-1.0, 3.0);
      // The floor can lift a score above its bound. After previous word 25, a word with static
      // score -30 has the bound -31 but is stored as -30, so the decoder must take the floor into
      // account as well.
      c.lm.scores[{before, w}] = std::max(score, -30.0);
    }
  }
  return c;
}

// Runs one case in either mode with everything else equal, so a difference in the results can come
// only from how pairs are chosen.
Result<Decoded> decode_case(Case& c, bool every_pair) {
  IME_TRY_ASSIGN(graph, Graph::create(c.arcs, c.positions, 0, c.ranking, c.protected_ids, nullptr));
  ime::testing::LanguageFolder folder;
  const format::Lexicon lexicon = folder.lexicon("zh", {{"甲", 1}});
  QueryDomain<BoundedLm> domain{CachedLm<BoundedLm>(c.lm, lexicon, JointContext{std::nullopt, kStart}),
                                graph};
  domain.every_pair = every_pair;
  const CompleteScore complete({"甲乙丙"}, {"甲乙丙"});
  // The two priors judge a whole sentence, by its number of words and by its first word, so they
  // can reorder sentences that the pair scores had ranked differently.
  const SegmentationPrior segmentation = [](std::span<const std::string_view> texts) -> Result<double> {
    return texts.size() > 2 ? -0.5 : 0.0;
  };
  const DictionaryPrior dictionary = [](std::uint8_t, std::uint8_t, const SentenceArcs& arcs) {
    return arcs.texts.front() == "甲" ? 2.5 : -1.0;
  };
  return decode(domain, nullptr, complete, c.focus, segmentation, dictionary, nullptr);
}

// Comparing bit patterns tells 0.0 from -0.0, which == does not. A missing score stays distinct
// from any number.
std::optional<std::uint64_t> bits(const std::optional<double>& value) {
  if (!value) return std::nullopt;
  return std::bit_cast<std::uint64_t>(*value);
}

TEST(RealtimeDecodeBestFirst, FillsTheBeamsAsScoringEveryPairDoes) {
  for (std::uint32_t seed = 1; seed <= 150; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Case c = random_case(seed);
    auto every = decode_case(c, true);
    auto best_first = decode_case(c, false);
    ASSERT_TRUE(every.ok() && best_first.ok());
    // The sizes must match before the loop indexes both lists with the same number.
    ASSERT_EQ(best_first->sentences.size(), every->sentences.size());
    for (std::size_t i = 0; i < every->sentences.size(); ++i) {
      EXPECT_EQ(best_first->sentences[i]->arcs, every->sentences[i]->arcs) << "sentence " << i;
      EXPECT_EQ(bits(best_first->sentences[i]->rank_score), bits(every->sentences[i]->rank_score));
    }
    ASSERT_EQ(best_first->arc_forward.size(), every->arc_forward.size());
    for (std::size_t arc = 0; arc < every->arc_forward.size(); ++arc)
      EXPECT_EQ(bits(best_first->arc_forward[arc]), bits(every->arc_forward[arc])) << "arc " << arc;
    for (std::size_t p = 0; p < every->position_best.size(); ++p) {
      ASSERT_EQ(best_first->position_best[p].has_value(), every->position_best[p].has_value());
      if (every->position_best[p]) {
        EXPECT_EQ(bits(best_first->position_best[p]->lm_score), bits(every->position_best[p]->lm_score));
      }
    }
  }
}

// Guards the comparison above from passing trivially: a search that scored every pair would give
// equal results too. For this seed it must need fewer than half the transitions.
TEST(RealtimeDecodeBestFirst, ScoresFewerPairsThanEveryPair) {
  Case c = random_case(7);
  const BoundedLm lm = c.lm;
  const auto transitions = [&](bool every_pair) -> Result<int> {
    IME_TRY_ASSIGN(graph, Graph::create(c.arcs, c.positions, 0, c.ranking, c.protected_ids, nullptr));
    ime::testing::LanguageFolder folder;
    const format::Lexicon lexicon = folder.lexicon("zh", {{"甲", 1}});
    QueryDomain<BoundedLm> domain{CachedLm<BoundedLm>(lm, lexicon, JointContext{std::nullopt, kStart}),
                                  graph};
    domain.every_pair = every_pair;
    const CompleteScore complete;
    const SegmentationPrior segmentation = [](std::span<const std::string_view>) -> Result<double> {
      return 0.0;
    };
    const DictionaryPrior dictionary = [](std::uint8_t, std::uint8_t, const SentenceArcs&) { return 0.0; };
    IME_TRY(decode(domain, nullptr, complete, std::nullopt, segmentation, dictionary, nullptr));
    return domain.lm.lm().transitions;
  };
  auto every = transitions(true);
  auto best_first = transitions(false);
  ASSERT_TRUE(every.ok() && best_first.ok());
  EXPECT_LT(*best_first * 2, *every);
}

}  // namespace
}  // namespace ime::zh_realtime
