#include "certified/zh_prediction/search/search.h"

#include <gtest/gtest.h>

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "base/query_token.h"
#include "certified/zh_prediction/exact/character_source.h"
#include "certified/zh_prediction/exact/evaluator.h"
#include "certified/zh_prediction/exact/rank.h"
#include "certified/zh_prediction/kernel/fake_source.h"
#include "certified/zh_prediction/scaled/interval.h"
#include "certified/zh_prediction/search/marginal_gain.h"
#include "certified/zh_prediction/search/pending.h"
#include "certified/zh_prediction/search/proved_order.h"
#include "model_source.h"

namespace ime::zh_prediction::search {

void PrintTo(Outcome outcome, std::ostream* out) { *out << outcome_name(outcome); }

namespace {

using kernel::Host;
using kernel::testing::FakeSource;
using kernel::testing::Row;
using scaled::Bound;
using scaled::Interval;
using testing::ModelSource;

Host host(std::string_view text) { return *Host::from_text(text, false); }
Interval point(double x) { return *Interval::from_f64_exact(x); }
Interval span(double lo, double hi) { return {point(lo).lo, point(hi).hi}; }

// A row after which no word follows: no back-off and no entry.
Row nothing() { return {0, 1, {}}; }

// 中 1, 中国 1, 国 2 of 4: the text begins with 中 or 国 at 1/2 each; after
// the word 中 only 国 follows and nothing follows 国 or 中国. The whole tree
// is 中 (1/2), 国 (1/2) and 中国 (1/2), each a place where a word ends,
// with utilities 1/2, 1/2 and 1. Every number is dyadic, so every interval
// is a point and intervals alone order whatever differs.
FakeSource china_model() {
  FakeSource model({{"中", 1}, {"中国", 1}, {"国", 2}});
  model.set_bigram(model.id("中"), {0, 1, {{*model.index_of("国"), 1}}});
  model.set_bigram(model.id("国"), nothing());
  model.set_bigram(model.id("中国"), nothing());
  return model;
}

// One-character words, each followed by nothing.
FakeSource single_characters(std::vector<FakeSource::Word> words) {
  FakeSource model(words);
  for (const auto& word : words) model.set_bigram(model.id(word.text), nothing());
  return model;
}

std::vector<std::string> surfaces(const SearchReport& report) {
  std::vector<std::string> out;
  for (const Candidate& candidate : report.candidates) out.push_back(candidate.surface);
  return out;
}

void expect_complete(const SearchReport& report) {
  EXPECT_EQ(report.outcome, Outcome::kComplete) << report.failure.value_or("");
  EXPECT_FALSE(report.failure);
  EXPECT_EQ(report.certificates.size(), report.candidates.size());
}

TEST(PredictionSearch, AcceptsWordsByMarginalGainAndKnowsWhetherMoreExist) {
  struct Case {
    const char* name;
    std::uint64_t desired;
    std::vector<std::string> words;
    bool has_more;
  };
  // 中国 has the largest utility. Once it is accepted, 中 adds nothing (all
  // its mass continues into 中国) while 国 keeps its 1/2, so 国 comes next
  // and 中, with a gain of zero, last.
  const Case cases[] = {
      {"one of three", 1, {"中国"}, true},
      {"two of three", 2, {"中国", "国"}, true},
      {"all three", 3, {"中国", "国", "中"}, false},
      {"more desired than legal words", 5, {"中国", "国", "中"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSource model = china_model();
    ModelSource source(model);
    const SearchReport report = search(source, host(""), c.desired, {}, nullptr);
    expect_complete(report);
    EXPECT_EQ(surfaces(report), c.words);
    EXPECT_EQ(report.has_more, c.has_more);
    EXPECT_EQ(source.resets, 1u);
  }
}

TEST(PredictionSearch, CertifiesEachChoiceWithItsGainFrontierAndProof) {
  FakeSource model = china_model();
  ModelSource source(model);
  const SearchReport report = search(source, host(""), 3, {}, nullptr);
  expect_complete(report);
  ASSERT_EQ(report.candidates.size(), 3u);

  // The tree is exhausted before anything is accepted, so no frontier.
  const double gains[] = {1.0, 0.5, 0.0};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(report.candidates[i].surface);
    const Certificate& certificate = report.certificates[i];
    EXPECT_EQ(certificate.surface, report.candidates[i].surface);
    EXPECT_EQ(certificate.gain, point(gains[i]));
    EXPECT_FALSE(certificate.frontier);
    EXPECT_EQ(report.candidates[i].probability, point(0.5));
  }
  EXPECT_EQ(report.candidates[0].utility, point(1.0));
  EXPECT_EQ(report.candidates[0].tokens, std::vector<std::string>{"中国"});
  EXPECT_EQ(report.candidates[1].tokens, std::vector<std::string>{"国"});
  // Disjoint gains need no exact numbers; a gain of zero has no lower end
  // above zero, so only the exact rank proves it.
  EXPECT_FALSE(report.certificates[0].proof);
  EXPECT_FALSE(report.certificates[1].proof);
  ASSERT_TRUE(report.certificates[2].proof);
  EXPECT_TRUE(report.certificates[2].proof->rank.gain.is_zero());
  EXPECT_TRUE(report.certificates[2].proof->comparisons.empty());

  const SearchCounters& counters = report.statistics.search;
  EXPECT_EQ(counters.nodes_generated, 3u);
  EXPECT_EQ(counters.candidates_generated, 3u);
  EXPECT_EQ(counters.bundles_created, 2u);
  EXPECT_EQ(counters.bundles_retired, 2u);
  EXPECT_EQ(counters.heap_pops, 5u);
  EXPECT_EQ(counters.exact_steps, 1u);
}

TEST(PredictionSearch, ExactTieIsDecidedByTheEvaluatorInByteOrder) {
  // Three words of 1/3 each: their intervals overlap without being points,
  // so only exact ranks can order them, and equal ranks fall to the bytes
  // (丙 E4 B8 99 < 乙 E4 B9 99 < 甲 E7 94 B2).
  FakeSource model = single_characters({{"甲", 1}, {"乙", 1}, {"丙", 1}});
  ModelSource source(model);
  const SearchReport report = search(source, host(""), 3, {}, nullptr);
  expect_complete(report);
  EXPECT_EQ(surfaces(report), (std::vector<std::string>{"丙", "乙", "甲"}));
  EXPECT_FALSE(report.has_more);

  ASSERT_TRUE(report.certificates[0].proof);
  const auto& first = report.certificates[0].proof->comparisons;
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].left, "丙");
  EXPECT_EQ(first[0].right, "乙");
  EXPECT_EQ(first[1].left, "丙");
  EXPECT_EQ(first[1].right, "甲");
  for (const auto& comparison : first) {
    EXPECT_EQ(comparison.order, std::strong_ordering::greater);
    EXPECT_EQ(comparison.deciding_key, exact::DecidingKey::kUnicodeSurface);
  }
  ASSERT_TRUE(report.certificates[1].proof);
  ASSERT_EQ(report.certificates[1].proof->comparisons.size(), 1u);
  EXPECT_EQ(report.certificates[1].proof->comparisons[0].left, "乙");
  // The last one is alone, and its gain is above zero.
  EXPECT_FALSE(report.certificates[2].proof);
  EXPECT_GE(report.statistics.search.unproven_comparisons, 3u);
}

TEST(PredictionSearch, SingleLegalSurfaceAfterTheHostsChineseRun) {
  // After the host's 中 only 国 can follow, so the tree holds one surface.
  FakeSource model = china_model();
  ModelSource source(model);
  const SearchReport report = search(source, host("x中"), 1, {}, nullptr);
  expect_complete(report);
  EXPECT_EQ(surfaces(report), std::vector<std::string>{"国"});
  EXPECT_FALSE(report.has_more);
  EXPECT_EQ(report.candidates[0].probability, point(1.0));
  // The token straddles the end of the host's run: only its part in the word.
  EXPECT_EQ(report.candidates[0].tokens, std::vector<std::string>{"国"});
  // The filter text is the host's trailing Chinese run.
  EXPECT_EQ(source.legality_asked, std::vector<std::string>{"国|中"});
}

TEST(PredictionSearch, IllegalSurfacesAreNeverOffered) {
  FakeSource model = china_model();
  ModelSource source(model);
  source.blocked = {"国"};
  const SearchReport report = search(source, host(""), 3, {}, nullptr);
  expect_complete(report);
  EXPECT_EQ(surfaces(report), (std::vector<std::string>{"中国", "中"}));
  EXPECT_FALSE(report.has_more);
  EXPECT_EQ(source.legality_asked.size(), 3u);
}

TEST(PredictionSearch, AfterTheDesiredCountSearchesOnOnlyToSettleHasMore) {
  // 甲 has 127/128 and is accepted while 乙 (1/128, bound 1/2) still waits
  // in the heap; the search then generates 乙 only to learn whether one
  // more legal word exists.
  for (const bool legal : {true, false}) {
    SCOPED_TRACE(legal ? "乙 legal" : "乙 blocked");
    FakeSource model = single_characters({{"甲", 127}, {"乙", 1}});
    ModelSource source(model);
    if (!legal) source.blocked = {"乙"};
    const SearchReport report = search(source, host(""), 1, {}, nullptr);
    expect_complete(report);
    EXPECT_EQ(surfaces(report), std::vector<std::string>{"甲"});
    EXPECT_EQ(report.has_more, legal);
    ASSERT_TRUE(report.certificates[0].frontier);
    EXPECT_EQ(*report.certificates[0].frontier, point(0.5).hi);
    EXPECT_FALSE(report.certificates[0].proof);
    EXPECT_EQ(report.statistics.search.nodes_generated, 2u);
  }
}

// 丁 begins the text at 3/4 and 𠅤 (two UTF-16 units) at 1/4; after the
// word 丁 comes 丁 or 𠅤 at 1/2 each, after 𠅤 nothing. Every 丁^k up to 64
// units and every 丁^k𠅤 that fits is a word end; 丁^63𠅤 would need 65
// units and 丁^65 is never reached.
FakeSource ding_model() {
  FakeSource model({{"丁", 3}, {"𠅤", 1}});
  model.set_bigram(model.id("丁"), {0, 2, {{*model.index_of("丁"), 1}, {*model.index_of("𠅤"), 1}}});
  model.set_bigram(model.id("𠅤"), nothing());
  return model;
}

std::vector<std::string> ding_surfaces() {
  std::vector<std::string> out = {"𠅤"};
  std::string ding;
  for (std::size_t k = 1; k <= 64; ++k) {
    ding += "丁";
    out.push_back(ding);
    if (k <= 62) out.push_back(ding + "𠅤");
  }
  return out;
}

TEST(PredictionSearch, SurfacesStopAtSixtyFourUtf16Units) {
  FakeSource model = ding_model();
  ModelSource source(model);
  const SearchReport report = search(source, host(""), 1000, {}, nullptr);
  expect_complete(report);
  EXPECT_FALSE(report.has_more);
  const std::vector<std::string> listed = surfaces(report);
  const std::vector<std::string> expected = ding_surfaces();
  EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()),
            std::set<std::string>(expected.begin(), expected.end()));
  EXPECT_EQ(listed.size(), expected.size());
  EXPECT_EQ(report.statistics.search.nodes_generated, expected.size());
}

// The order the search must give: greedily the best of the remaining
// surfaces by exact rank against those already taken.
std::vector<std::string> greedy_exact_order(kernel::KernelSource& source, std::vector<std::string> remaining,
                                            std::size_t count) {
  numeric::ExactStats stats;
  numeric::Arithmetic arithmetic(stats, nullptr);
  exact::Evaluator evaluator;
  exact::KernelCharacters characters(source);
  const Host h = host("");
  std::vector<std::string> taken;
  while (taken.size() < count && !remaining.empty()) {
    std::size_t best = 0;
    std::optional<exact::Rank> best_rank;
    for (std::size_t i = 0; i < remaining.size(); ++i) {
      const auto rank = evaluator.rank(characters, h, remaining[i], taken, arithmetic);
      EXPECT_TRUE(rank) << rank.error().message;
      if (!rank) return {};
      if (best_rank &&
          exact::Rank::compare(*rank, remaining[i], *best_rank, remaining[best], arithmetic)->order !=
              std::strong_ordering::greater)
        continue;
      best = i;
      best_rank = *rank;
    }
    taken.push_back(remaining[best]);
    remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(best));
  }
  return taken;
}

TEST(PredictionSearch, OrderIsTheGreedyExactOrder) {
  for (const std::size_t desired : {1, 5, 40, 200}) {
    SCOPED_TRACE(desired);
    FakeSource model = ding_model();
    ModelSource source(model);
    const SearchReport report = search(source, host(""), desired, {}, nullptr);
    expect_complete(report);
    FakeSource oracle_model = ding_model();
    EXPECT_EQ(surfaces(report), greedy_exact_order(oracle_model, ding_surfaces(), desired));
    EXPECT_EQ(report.has_more, desired < ding_surfaces().size());
  }
}

TEST(PredictionSearch, EmptyTreeCompletesWithNothing) {
  FakeSource model = china_model();
  model.filter_everything = true;
  ModelSource source(model);
  const SearchReport report = search(source, host(""), 3, {}, nullptr);
  expect_complete(report);
  EXPECT_TRUE(report.candidates.empty());
  EXPECT_FALSE(report.has_more);
  EXPECT_EQ(report.statistics.search.nodes_generated, 0u);
}

TEST(PredictionSearch, FailuresEndTheSearchWithTheirOutcome) {
  struct Case {
    const char* name;
    SearchLimits limits;
    const char* failure;
    Outcome outcome;
    std::vector<std::string> kept;
  };
  const Case cases[] = {
      {"popped budget",
       {1, std::nullopt, std::nullopt},
       "budget_exceeded_popped",
       Outcome::kBudgetExceeded,
       {}},
      {"generated budget",
       {std::nullopt, 1, std::nullopt},
       "budget_exceeded_generated",
       Outcome::kBudgetExceeded,
       {}},
      // Intervals accept the first two; the exact step for 中 needs more bits.
      {"exact bits",
       {std::nullopt, std::nullopt, 1},
       "budget_exceeded_exact_bits",
       Outcome::kBudgetExceeded,
       {"中国", "国"}},
      {"zero popped", {0, std::nullopt, std::nullopt}, "invalid_resource_limits", Outcome::kFailed, {}},
      {"zero generated", {std::nullopt, 0, std::nullopt}, "invalid_resource_limits", Outcome::kFailed, {}},
      {"zero bits", {std::nullopt, std::nullopt, 0}, "invalid_resource_limits", Outcome::kFailed, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSource model = china_model();
    ModelSource source(model);
    const SearchReport report = search(source, host(""), 3, c.limits, nullptr);
    EXPECT_EQ(report.outcome, c.outcome);
    EXPECT_EQ(report.failure, c.failure);
    EXPECT_EQ(surfaces(report), c.kept);
    EXPECT_EQ(report.certificates.size(), c.kept.size());
    EXPECT_FALSE(report.has_more);
  }
}

TEST(PredictionSearch, UnprovableIntervalsEndAsNumericallyUnproven) {
  FakeSource model = china_model();
  model.lower_bounds_zero = true;
  ModelSource source(model);
  const SearchReport report = search(source, host(""), 3, {}, nullptr);
  EXPECT_EQ(report.outcome, Outcome::kNumericallyUnproven);
  EXPECT_EQ(report.failure, "numerically_unproven: denominator lower bound is zero");
}

TEST(PredictionSearch, CancellationEndsTheSearch) {
  {
    SCOPED_TRACE("before the start");
    FakeSource model = china_model();
    ModelSource source(model);
    ImeQueryToken token;
    token.cancel();
    const SearchReport report = search(source, host(""), 3, {}, &token);
    EXPECT_EQ(report.outcome, Outcome::kCancelled);
    EXPECT_EQ(report.failure, "cancelled");
    EXPECT_TRUE(report.candidates.empty());
    EXPECT_EQ(report.statistics.search.heap_pops, 0u);
  }
  {
    SCOPED_TRACE("while generating");
    FakeSource model = china_model();
    ModelSource source(model);
    ImeQueryToken token;
    source.cancel = &token;
    source.cancel_on = 2;
    const SearchReport report = search(source, host(""), 3, {}, &token);
    EXPECT_EQ(report.outcome, Outcome::kCancelled);
    EXPECT_EQ(report.failure, "cancelled");
    EXPECT_TRUE(report.candidates.empty());
    EXPECT_EQ(source.legality_asked.size(), 2u);
  }
}

TEST(PredictionSearch, OutcomeOfAFailureText) {
  struct Case {
    const char* failure;
    Outcome outcome;
  };
  const Case cases[] = {
      {"cancelled", Outcome::kCancelled},
      {"budget_exceeded_popped", Outcome::kBudgetExceeded},
      {"budget_exceeded_exact_bits", Outcome::kBudgetExceeded},
      {"numerically_unproven: denominator lower bound is zero", Outcome::kNumericallyUnproven},
      {"duplicate_character_surface", Outcome::kFailed},
      {"cancelled later", Outcome::kFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failure);
    EXPECT_EQ(outcome_of_failure(c.failure), c.outcome);
  }
  EXPECT_EQ(outcome_name(Outcome::kBudgetExceeded), "budget_exceeded");
  EXPECT_EQ(outcome_name(Outcome::kNumericallyUnproven), "numerically_unproven");
}

TEST(PendingHeap, PopsLargerBoundThenSmallerSequenceThenSmallerCharacter) {
  PendingHeap heap;
  const Bound zero = Bound::zero();
  const Bound one = point(1.0).lo;
  const Bound two = point(2.0).lo;
  heap.push({Pending::Kind::kNode, 1, zero, 1, U'a'});
  heap.push({Pending::Kind::kBundle, 0, one, 3, U'b'});
  heap.push({Pending::Kind::kNode, 2, one, 2, U'z'});
  heap.push({Pending::Kind::kBundle, 1, one, 3, U'a'});
  heap.push({Pending::Kind::kNode, 3, two, 9, U'z'});
  std::vector<std::uint64_t> order;
  while (!heap.empty()) order.push_back(heap.pop().index);
  // Kind and index take no part: (2, 9), (1, 2), (1, 3, a), (1, 3, b), 0.
  EXPECT_EQ(order, (std::vector<std::uint64_t>{3, 2, 1, 0, 1}));
}

Candidate candidate(std::string surface, Interval probability, Interval utility) {
  return {std::move(surface), {}, probability, utility};
}

TEST(ProvedOrder, DecidesOnlyWhatIntervalsSeparate) {
  struct Case {
    const char* name;
    Interval gain_a, gain_b, utility_a, utility_b, probability_a, probability_b;
    const char* surface_a;
    const char* surface_b;
    ProvedOrder order;
    std::uint64_t keys;  // comparisons counted
  };
  const Interval p1 = point(1.0);
  const Interval p2 = point(2.0);
  const Case cases[] = {
      {"gain above", p2, p1, p1, p2, p1, p2, "b", "a", ProvedOrder::kGreater, 1},
      {"gain below", p1, p2, p2, p1, p2, p1, "a", "b", ProvedOrder::kLess, 1},
      {"touching gains", span(1, 2), span(2, 3), p1, p1, p1, p1, "a", "b", ProvedOrder::kUnproven, 1},
      {"equal points, utility decides", p1, p1, p2, p1, p1, p1, "b", "a", ProvedOrder::kGreater, 2},
      {"equal points, probability decides", p1, p1, p1, p1, p1, p2, "a", "b", ProvedOrder::kLess, 3},
      {"equal wide probabilities", p1, p1, p1, p1, span(1, 2), span(1, 2), "a", "b", ProvedOrder::kUnproven,
       3},
      {"all equal points: smaller bytes first", p1, p1, p1, p1, p1, p1, "a", "b", ProvedOrder::kGreater, 3},
      {"all equal points: larger bytes last", p1, p1, p1, p1, p1, p1, "b", "a", ProvedOrder::kLess, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SearchCounters counters;
    const Candidate a = candidate(c.surface_a, c.probability_a, c.utility_a);
    const Candidate b = candidate(c.surface_b, c.probability_b, c.utility_b);
    EXPECT_EQ(proved_order(a, c.gain_a, b, c.gain_b, counters), c.order);
    EXPECT_EQ(counters.interval_comparisons, c.keys);
    EXPECT_EQ(counters.unproven_comparisons, c.order == ProvedOrder::kUnproven ? 1u : 0u);
  }
}

TEST(MarginalGain, SubtractsShortestAcceptedExtensionsAndOfferedCharacters) {
  const auto word = [](const char* surface, double mass) {
    return candidate(surface, point(mass), Interval::zero());
  };
  struct Case {
    const char* name;
    std::vector<Candidate> accepted;
    Interval gain;
  };
  // 中国 has mass 1/2; 中 1, 中国人 1/4, 中国人民 1/8, 国 1/2.
  const Case cases[] = {
      {"nothing accepted", {}, point(1.0)},
      {"unrelated accepted", {word("国", 0.5)}, point(1.0)},
      {"prefix and extension", {word("中", 1), word("中国人", 0.25)}, point(0.25)},
      {"only the shortest extension counts", {word("中国人", 0.25), word("中国人民", 0.125)}, point(0.5)},
      {"accepted itself", {word("中国", 0.5)}, Interval::zero()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(marginal_gain(word("中国", 0.5), c.accepted), c.gain);
  }
}

}  // namespace
}  // namespace ime::zh_prediction::search
