/*
 * Tests the interval kernel against exact arithmetic on small fake models, some fixed and some
 * random. For one host, prepare builds a lattice of states and a root, summarize gives an upper
 * bound, and exact_point replays the same host in rationals. The lattice is kept in the source's
 * observation slot, so successive calls on one source can reuse it, and several tests count
 * positions to see how much was recomputed. The rest covers zero or unproven totals, inconsistent
 * support counts, cancellation, the exact bit budget and the tokens that a new word adds.
 */
#include <gtest/gtest.h>

#include <compare>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "base/query_token.h"
#include "certified/zh_prediction/kernel/exact_point.h"
#include "certified/zh_prediction/kernel/new_tokens.h"
#include "certified/zh_prediction/kernel/prepare.h"
#include "certified/zh_prediction/kernel/summarize.h"
#include "fake_source.h"
#include "text/utf8.h"

namespace ime::zh_prediction::kernel {
namespace {

using testing::FakeSource;
using testing::Row;

constexpr const char* kUnproven = "numerically_unproven: denominator lower bound is zero";

Host host(std::string_view text, bool bos = false) { return *Host::from_text(text, bos); }

// A small model: sentences like 我们是中国人 and 你好 segment into known
// words; 丁 begins no word, so the pass resets on it.
FakeSource sample_model() {
  // The counts add up to 83. Several words are also prefixes of others or split into shorter
  // words, so a text such as 我们 has more than one segmentation. 零 is in the lexicon but has no
  // unigram mass.
  FakeSource source({{"我", 5},
                     {"我们", 8},
                     {"们", 1},
                     {"你", 6},
                     {"你好", 10},
                     {"好", 4},
                     {"是", 9},
                     {"中", 3},
                     {"中国", 7},
                     {"中国人", 5},
                     {"国", 2},
                     {"人", 6},
                     {"的", 12},
                     {"好人", 3},
                     {"𠅤", 2},
                     {"零", 0}});
  // This row adds up to one (1/4 + 2/4 + 1/4), but the one for 你好 gives only 2/5 + 1/5. Masses are
  // thus not normalised in general, and probabilities come from dividing by the root's total.
  source.set_bigram(source.id("我们"), {1, 4, {{*source.index_of("是"), 2}, {*source.index_of("的"), 1}}});
  source.set_bigram(source.id("你好"), {2, 5, {{*source.index_of("中国"), 1}}});
  source.set_trigram(source.id("我们"), source.id("是"), {1, 3, {{*source.index_of("中国人"), 1}}});
  source.set_bigram(source::WordId::sentence_start(), {1, 2, {{*source.index_of("我们"), 1}}});
  // No back-off at all after 的: only its explicit continuations.
  source.set_bigram(source.id("的"), {0, 4, {{*source.index_of("我"), 1}, {*source.index_of("人"), 1}}});
  // With a cycle of 3, character indices 0, 1, 2 and 3 have the weights 1, 1/2, 3/4 and 1 again.
  // Index 0 after a digit has id 0 + 5 and so the weight 1/3.
  source.evidence_cycle = 3;
  source.set_evidence(1, 1, 2);
  source.set_evidence(2, 3, 4);
  source.digit_evidence = 5;
  source.set_evidence(5, 1, 3);
  return source;
}

bool encloses(const scaled::Interval& interval, const numeric::Rational& value,
              numeric::Arithmetic& arithmetic) {
  // Both ends count as inside. The comparisons are dereferenced unchecked, so the arithmetic must
  // be neither cancelled nor out of budget.
  return *value.compare_bound(interval.lo, arithmetic) != std::strong_ordering::less &&
         *value.compare_bound(interval.hi, arithmetic) != std::strong_ordering::greater;
}

std::vector<char32_t> characters_of(std::string_view text) {
  std::vector<char32_t> out;
  for (std::size_t at = 0; at < text.size();) out.push_back(utf8::next(text, at));
  return out;
}

// Checks the kernel's three views of one host against each other: every
// exact probability lies in the root's interval and below the summary's
// bound, and the exact probabilities of all characters sum to one.
void check_host(FakeSource& interval_source, FakeSource& exact_source, const Host& h,
                const std::vector<char32_t>& alphabet) {
  // An ASSERT in this helper returns from the helper only, and the calling test goes on with its
  // next host. The interval source keeps its lattice between calls, so running several hosts on it
  // tests reuse as well.
  KernelStats stats;
  const auto root = prepare(interval_source, h, stats, nullptr);
  ASSERT_TRUE(root) << root.error().message;
  const auto summary = summarize(interval_source, h, stats, nullptr);
  ASSERT_TRUE(summary) << summary.error().message;
  EXPECT_EQ(summary->at_boundary, root->at_boundary);
  const auto probabilities = root->full_characters(nullptr);
  ASSERT_TRUE(probabilities);

  numeric::ExactStats exact_stats;
  numeric::Arithmetic arithmetic(exact_stats, nullptr);
  QCache cache;
  numeric::Rational sum;
  // The alphabet must list each character that can carry mass exactly once, or the sum below would
  // miss one. Characters without mass may be included.
  for (const char32_t c : alphabet) {
    const auto point = exact_point(exact_source, h, c, cache, arithmetic);
    ASSERT_TRUE(point) << point.error().message;
    EXPECT_EQ(point->anchor, root->anchor);
    EXPECT_EQ(point->at_boundary, root->at_boundary);
    EXPECT_TRUE(encloses(root->total, point->root_mass, arithmetic));
    // When the exact root has no mass, the interval total must be exactly zero too, not merely
    // contain zero. There is then nothing to divide by, so exact_character reports an error.
    if (point->root_mass.is_zero()) {
      EXPECT_TRUE(scaled::Interval::is_zero(root->total));
      EXPECT_TRUE(probabilities->empty());
      EXPECT_EQ(exact_character(exact_source, h, c, cache, arithmetic).error().message,
                "exact_requested_character_has_zero_root_mass");
      continue;
    }
    const auto probability = exact_character(exact_source, h, c, cache, arithmetic);
    ASSERT_TRUE(probability);
    // A character that the interval side leaves out is treated as [0, 0], so its exact probability
    // must be zero.
    const auto listed = probabilities->find(c);
    const scaled::Interval interval =
        listed == probabilities->end() ? scaled::Interval::zero() : listed->second;
    EXPECT_TRUE(encloses(interval, *probability, arithmetic))
        << "character U+" << std::hex << static_cast<std::uint32_t>(c) << " after " << h.text();
    // The summary gives one bound for all next characters, so each exact probability is held
    // against the same number.
    EXPECT_NE(*probability->compare_bound(summary->next_character_bound, arithmetic),
              std::strong_ordering::greater)
        << "character U+" << std::hex << static_cast<std::uint32_t>(c) << " after " << h.text();
    sum = *numeric::Rational::plus(sum, *probability, arithmetic);
  }
  if (!scaled::Interval::is_zero(root->total)) {
    EXPECT_EQ(sum, numeric::Rational::one()) << h.text();
  }
}

TEST(Kernel, ExactProbabilitiesLieInsideTheCertifiedIntervals) {
  // Two equal models, so the exact queries never touch the source that holds the interval lattice.
  FakeSource interval_source = sample_model();
  FakeSource exact_source = sample_model();
  const auto alphabet = characters_of("我们你好是中国人的𠅤零丁");
  // The texts end in whole words, in unfinished ones such as 中, and in characters that begin no
  // word. Others put a digit or a sentence mark before the run. With both flags that makes 28
  // hosts.
  for (const char* text : {"", "我们", "我们是", "我们是中", "我们是中国", "你好", "你好中", "丁丁",
                           "我们丁中", "3中", "的", "今天。我", "𠅤好", "好人的"}) {
    for (const bool bos : {false, true}) {
      SCOPED_TRACE(std::string(text) + (bos ? " (bos)" : ""));
      check_host(interval_source, exact_source, host(text, bos), alphabet);
    }
  }
}

// Random models over a small alphabet: words of one to three characters with
// counts (some zero), random rows and evidence weights (some zero).
FakeSource random_model(std::mt19937& rng, const std::vector<std::string>& alphabet) {
  std::map<std::string, std::uint64_t> words;
  const int count = 4 + static_cast<int>(rng() % 10);
  for (int i = 0; i < count; ++i) {
    std::string word;
    const int length = 1 + static_cast<int>(rng() % 3);
    for (int k = 0; k < length; ++k) word += alphabet[rng() % alphabet.size()];
    // A text drawn twice keeps its last count, so the list built from this map has no duplicate
    // words.
    words[word] = rng() % 10;
  }
  // Replaces whatever count was drawn for this word. Without it all counts could be zero, and the
  // unigram shares would have zero as their denominator.
  words[alphabet[0]] = 1 + rng() % 5;  // some mass always
  std::vector<FakeSource::Word> list;
  for (const auto& [text, c] : words) list.push_back({text, c});
  FakeSource source(list);
  const auto random_row = [&] {
    Row row;
    // The total is at least 1 because it divides. The back-off is drawn from 0 to 3 independently
    // of it, so it may be zero or exceed one.
    row.total = 1 + rng() % 6;
    row.backoff = rng() % 4;
    // An index drawn twice overwrites its coefficient, so a row has one to three entries, some of
    // them possibly zero.
    for (int k = 0; k < 3; ++k) row.coefficients[static_cast<std::uint32_t>(rng() % list.size())] = rng() % 4;
    return row;
  };
  // The two special contexts can have rows too, and they matter for the first word of a run and
  // after a reset.
  std::vector<source::WordId> nears = {source::WordId::sentence_start(), source::WordId::no_context()};
  for (std::uint32_t i = 0; i < list.size(); ++i) nears.push_back(source::WordId::lexicon(i));
  for (const auto& near : nears) {
    if (rng() % 2) source.set_bigram(near, random_row());
  }
  for (int k = 0; k < 4; ++k) {
    source.set_trigram(source::WordId::lexicon(static_cast<std::uint32_t>(rng() % list.size())),
                       source::WordId::lexicon(static_cast<std::uint32_t>(rng() % list.size())),
                       random_row());
  }
  source.evidence_cycle = 1 + rng() % 3;
  // The cycle is at most 3, so ids 0 to 2 cover every position. A numerator of zero can take all
  // mass from a host, which reaches the zero-root branch of check_host.
  for (std::uint64_t id = 0; id < 3; ++id) {
    if (rng() % 3 == 0) source.set_evidence(id, rng() % 4, 1 + rng() % 4);
  }
  return source;
}

TEST(Kernel, RandomModelsKeepEveryExactProbabilityInsideItsBounds) {
  // The fixed seed repeats the same models and hosts from run to run, so a failure can be
  // reproduced.
  std::mt19937 rng(8222);
  const std::vector<std::string> alphabet = {"我", "们", "中", "国", "𠅤"};
  std::vector<char32_t> characters = characters_of("我们中国𠅤");
  const std::vector<std::string> extras = {"丁", "a", "3", "。", " "};
  int hosts = 0;
  for (int model = 0; model < 150; ++model) {
    FakeSource interval_source = random_model(rng, alphabet);
    // A copy, because a second call to random_model would draw a different model.
    FakeSource exact_source = interval_source;
    for (int h = 0; h < 4; ++h) {
      std::string text;
      const int length = static_cast<int>(rng() % 7);
      for (int k = 0; k < length; ++k) {
        // The extras occur in no word, so they carry no mass and are missing from the list of
        // characters to sum. In the text they bring resets, digits, sentence marks and blanks.
        text += rng() % 6 == 0 ? extras[rng() % extras.size()] : alphabet[rng() % alphabet.size()];
      }
      SCOPED_TRACE("model " + std::to_string(model) + " host " + text);
      check_host(interval_source, exact_source, host(text, rng() % 2 == 0), characters);
      ++hosts;
    }
  }
  EXPECT_EQ(hosts, 600);
}

TEST(Kernel, ReusedLatticesGiveTheSameRootsAsFreshOnes) {
  std::mt19937 rng(8223);
  const std::vector<std::string> pieces = {"我", "们", "是", "中", "国", "人", "丁", "你好"};
  // This source lives through all steps and carries its lattice along, while the one to compare
  // with is built anew each time.
  FakeSource reused = sample_model();
  KernelStats reused_stats;
  std::string text;
  for (int step = 0; step < 300; ++step) {
    // Mostly typing on, sometimes deleting or starting over.
    const unsigned action = rng() % 8;
    if (action == 0) text.clear();
    // Each piece consists of three-byte characters, so cutting three bytes removes exactly one
    // character.
    if (action == 1 && !text.empty()) text.resize(text.size() - 3);
    if (action >= 2) text += pieces[rng() % pieces.size()];
    const Host h = host(text, rng() % 5 == 0);
    FakeSource fresh = sample_model();
    KernelStats fresh_stats;
    const auto expected = prepare(fresh, h, fresh_stats, nullptr);
    const auto actual = prepare(reused, h, reused_stats, nullptr);
    ASSERT_TRUE(expected && actual) << text;
    // Asks for equality and not just overlap: reuse has to reproduce the very same interval ends.
    EXPECT_EQ(actual->total, expected->total) << text;
    EXPECT_EQ(actual->unigram_scale, expected->unigram_scale) << text;
    EXPECT_EQ(actual->explicit_masses, expected->explicit_masses) << text;
    EXPECT_EQ(actual->anchor, expected->anchor) << text;
    EXPECT_EQ(actual->at_boundary, expected->at_boundary) << text;
  }
}

TEST(Kernel, OneMoreCharacterRecomputesOnePosition) {
  FakeSource source = sample_model();
  KernelStats stats;
  ASSERT_TRUE(prepare(source, host("我们是"), stats, nullptr));
  // One position is computed per character of the run, and the counter adds up over the whole
  // test.
  EXPECT_EQ(stats.positions, 3u);
  ASSERT_TRUE(prepare(source, host("我们是"), stats, nullptr));
  EXPECT_EQ(stats.positions, 3u);  // the whole lattice was reused
  ASSERT_TRUE(prepare(source, host("我们是中"), stats, nullptr));
  EXPECT_EQ(stats.positions, 4u);
  ASSERT_TRUE(summarize(source, host("我们是中国"), stats, nullptr));
  // summarize continues the lattice that prepare left, so only 国 is new.
  EXPECT_EQ(stats.positions, 5u);
  // A changed last character keeps the common prefix only.
  ASSERT_TRUE(prepare(source, host("我们是中人"), stats, nullptr));
  // 我们是中 is shared with the previous text, so 人 costs one position and the count goes from 5 to 6.
  EXPECT_EQ(stats.positions, 6u);
  // Another beginning of sentence, or a digit before the run, starts over.
  ASSERT_TRUE(prepare(source, host("我们是中人", true), stats, nullptr));
  // The text is the same, but the other flag changes the start state, so all five positions are
  // computed again.
  EXPECT_EQ(stats.positions, 11u);
  ASSERT_TRUE(prepare(source, host("3我们是中人", true), stats, nullptr));
  EXPECT_EQ(stats.positions, 16u);
  // The one summarize call above is not counted here.
  EXPECT_EQ(stats.prepare_calls, 6u);
}

TEST(Kernel, ACutWindowRecomputesEveryPosition) {
  FakeSource source = sample_model();
  KernelStats stats;
  std::string text;
  for (int i = 0; i < 32; ++i) text += "我们";
  ASSERT_TRUE(prepare(source, host(text), stats, nullptr));
  // 32 copies of a two-character word fill the window exactly.
  EXPECT_EQ(stats.positions, 64u);
  // One more character in front of the window's end shifts the run by one:
  // no common prefix is left (们… against 我…).
  ASSERT_TRUE(prepare(source, host(text + "是"), stats, nullptr));
  EXPECT_EQ(stats.positions, 128u);
}

TEST(Kernel, AnEmptyRunStartsFromTheSingleStartState) {
  FakeSource source = sample_model();
  KernelStats stats;
  const auto root = prepare(source, host("hello", true), stats, nullptr);
  ASSERT_TRUE(root);
  // With no run there is no position to compute: the start state is also the only end state, and
  // it does not count as a boundary.
  EXPECT_EQ(root->anchor, 0u);
  EXPECT_FALSE(root->at_boundary);
  EXPECT_EQ(stats.positions, 0u);
  EXPECT_EQ(stats.end_states, 1u);
  // "hello" ends in a letter, so the run does not begin a sentence: the
  // start state is (none, no context), which has no row of its own.
  ASSERT_TRUE(source.observation_slot());
  EXPECT_EQ(source.observation_slot()->masses[0].begin()->first.near, source::WordId::no_context());
  const auto sentence = prepare(source, host("", true), stats, nullptr);
  ASSERT_TRUE(sentence);
  EXPECT_EQ(source.observation_slot()->masses[0].begin()->first.near, source::WordId::sentence_start());
  // The start of a sentence has a row that favours 我们, while the other start state has none, so
  // the explicit masses must differ.
  EXPECT_NE(sentence->explicit_masses, root->explicit_masses);
  const auto summary = summarize(source, host("", true), stats, nullptr);
  ASSERT_TRUE(summary);
  EXPECT_FALSE(summary->at_boundary);
}

TEST(Kernel, UnknownCharactersResetAtEveryPosition) {
  FakeSource source = sample_model();
  KernelStats stats;
  const auto root = prepare(source, host("丁丁丁"), stats, nullptr);
  ASSERT_TRUE(root);
  EXPECT_EQ(stats.resets, 3u);
  EXPECT_EQ(root->anchor, 3u);
  EXPECT_FALSE(root->at_boundary);
  // Index 3 is the state after the third character. A reset leaves one state without a word
  // context and with mass one, whatever came before.
  const auto& end = source.observation_slot()->masses[3];
  ASSERT_EQ(end.size(), 1u);
  EXPECT_EQ(end.begin()->first, (State{std::nullopt, source::WordId::no_context()}));
  EXPECT_EQ(end.begin()->second, scaled::Interval::one());
  // A word after the reset ends at the boundary again.
  const auto after = prepare(source, host("丁我们"), stats, nullptr);
  ASSERT_TRUE(after);
  // The anchor is the position after the last reset. Here that is behind 丁, and 我们 then completes
  // a word, which puts the end at a boundary.
  EXPECT_EQ(after->anchor, 1u);
  EXPECT_TRUE(after->at_boundary);
  const auto summary = summarize(source, host("丁我们"), stats, nullptr);
  EXPECT_TRUE(summary->at_boundary);
  EXPECT_FALSE(summarize(source, host("我们丁"), stats, nullptr)->at_boundary);
}

TEST(Kernel, FullCharactersExpandOnlyWhatHasMass) {
  FakeSource source = sample_model();
  KernelStats stats;
  // After 的 nothing backs off: only its explicit continuations 我 and 人.
  const auto root = prepare(source, host("的"), stats, nullptr);
  ASSERT_TRUE(root);
  // The back-off of that row is 0/4, so no unigram mass is left to spread over the vocabulary.
  EXPECT_TRUE(scaled::Interval::is_zero(root->unigram_scale));
  const auto probabilities = root->full_characters(nullptr);
  ASSERT_TRUE(probabilities);
  ASSERT_EQ(probabilities->size(), 2u);
  EXPECT_TRUE(probabilities->contains(U'我'));
  EXPECT_TRUE(probabilities->contains(U'人'));
  EXPECT_EQ(root->bmp_support, 2u);
  EXPECT_EQ(root->astral_support, 0u);

  // Every other host has the whole vocabulary: 𠅤 counts as astral support.
  const auto open = prepare(source, host("我们"), stats, nullptr);
  ASSERT_TRUE(open);
  EXPECT_EQ(open->astral_support, 1u);
  EXPECT_EQ(open->bmp_support, 9u);  // 我 们 你 好 是 中 国 人 的; 零 has no mass
  // The nine and the one from above together: each counted character gets an entry, also those
  // without explicit mass.
  EXPECT_EQ(open->full_characters(nullptr)->size(), 10u);
}

TEST(Kernel, AZeroTotalIsNoFailureButHasNoProbabilities) {
  FakeSource source = sample_model();
  // A cycle of 1 gives each position id 0, so the single weight of 0/1 wipes out all of them.
  source.evidence_cycle = 1;
  source.set_evidence(0, 0, 1);  // every position weighs nothing
  KernelStats stats;
  const auto root = prepare(source, host("我们"), stats, nullptr);
  ASSERT_TRUE(root);
  // Here both ends of the total are zero, so it is known to be zero. That is an ordinary result,
  // unlike a total whose lower end alone is zero.
  EXPECT_TRUE(scaled::Interval::is_zero(root->total));
  EXPECT_TRUE(root->full_characters(nullptr)->empty());
  const auto summary = summarize(source, host("你"), stats, nullptr);
  ASSERT_TRUE(summary);
  EXPECT_TRUE(summary->next_character_bound.is_zero());

  numeric::ExactStats exact_stats;
  numeric::Arithmetic arithmetic(exact_stats, nullptr);
  QCache cache;
  const auto point = exact_point(source, host("你"), U'好', cache, arithmetic);
  ASSERT_TRUE(point);
  // The point itself succeeds with a zero root. Only exact_character, which needs a quotient,
  // turns it into an error.
  EXPECT_TRUE(point->root_mass.is_zero());
  EXPECT_EQ(exact_character(source, host("你"), U'好', cache, arithmetic).error().message,
            "exact_requested_character_has_zero_root_mass");
}

TEST(Kernel, AnUnprovenTotalFailsAndOnlyPrepareKeepsItsLattice) {
  FakeSource source = sample_model();
  // The upper ends stay positive while the lower ones are zero, so the total cannot be shown to be
  // nonzero.
  source.lower_bounds_zero = true;
  KernelStats stats;
  EXPECT_EQ(prepare(source, host("我们"), stats, nullptr).error().message, kUnproven);
  // The lattice itself was completed, and prepare leaves it in the slot. The failing summarize
  // below clears the slot.
  EXPECT_TRUE(source.observation_slot());
  EXPECT_EQ(summarize(source, host("我们"), stats, nullptr).error().message, kUnproven);
  EXPECT_FALSE(source.observation_slot());
}

TEST(Kernel, SupportAccountingRefusesInconsistentSources) {
  KernelStats stats;
  FakeSource low = sample_model();
  // The model has ten first characters with mass, so a reported base of none contradicts it.
  low.support_override = SupportCounts{0, 0};
  EXPECT_EQ(prepare(low, host("我们"), stats, nullptr).error().message, "invalid base support accounting");

  // A filter that rejects every word leaves a zero total with every
  // character held at zero mass: consistent base counts come out at zero.
  FakeSource filtered = sample_model();
  filtered.filter_everything = true;
  const auto empty = prepare(filtered, host("你"), stats, nullptr);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(scaled::Interval::is_zero(empty->total));
  EXPECT_EQ(empty->bmp_support + empty->astral_support, 0u);
  // Base counts that claim more characters than the table holds do not.
  filtered.support_override = SupportCounts{20, 5};
  EXPECT_EQ(prepare(filtered, host("你"), stats, nullptr).error().message, "zero mass has positive support");
}

TEST(Kernel, ASetTokenCancelsBeforeAnyWork) {
  FakeSource source = sample_model();
  KernelStats stats;
  // Fills the slot first; otherwise finding it empty after the cancelled call would prove nothing.
  ASSERT_TRUE(prepare(source, host("我们"), stats, nullptr));
  ImeQueryToken token;
  token.cancel();
  EXPECT_EQ(prepare(source, host("我们是"), stats, &token).error().message, "cancelled");
  // The cancelled call is counted as well.
  EXPECT_EQ(stats.prepare_calls, 2u);
  EXPECT_FALSE(source.observation_slot());
  EXPECT_EQ(summarize(source, host("我们是"), stats, &token).error().message, "cancelled");
  // Builds a root without the token, so that full_characters is the one step that meets the
  // cancellation.
  FakeSource fresh = sample_model();
  const auto root = prepare(fresh, host("我们"), stats, nullptr);
  EXPECT_EQ(root->full_characters(&token).error().message, "cancelled");
  numeric::ExactStats exact_stats;
  // The exact side takes its token from the arithmetic and not as an argument. Its replay is
  // counted although it is cancelled.
  numeric::Arithmetic cancelled(exact_stats, &token);
  QCache cache;
  EXPECT_EQ(exact_point(source, host("我"), U'们', cache, cancelled).error().message, "cancelled");
  EXPECT_EQ(exact_stats.root_replays, 1u);
  EXPECT_EQ(new_tokens(source, host("我"), "们", stats, &token).error().message, "cancelled");
}

TEST(ExactPoint, SharesTheRootMassAndTheCacheAcrossCharacters) {
  FakeSource source = sample_model();
  numeric::ExactStats stats;
  numeric::Arithmetic arithmetic(stats, nullptr);
  QCache cache;
  const auto first = exact_point(source, host("我们是中"), U'国', cache, arithmetic);
  ASSERT_TRUE(first);
  // Both counters are noted after the first point so that later work shows up as a difference.
  const std::uint64_t entries = stats.q_cache_entries;
  const std::uint64_t source_calls = source.q_calls;
  EXPECT_GT(entries, 0u);
  EXPECT_EQ(entries, cache.size());
  const auto second = exact_point(source, host("我们是中"), U'丁', cache, arithmetic);
  ASSERT_TRUE(second);
  // The root mass belongs to the host and does not depend on the requested character.
  EXPECT_EQ(second->root_mass, first->root_mass);
  EXPECT_FALSE(first->character_mass.is_zero());
  // No continuation begins with 丁: its probability is zero, not a failure.
  EXPECT_TRUE(second->character_mass.is_zero());
  EXPECT_TRUE(exact_character(source, host("我们是中"), U'丁', cache, arithmetic)->is_zero());
  // The second point asked the source nothing new.
  EXPECT_EQ(source.q_calls, source_calls);
  EXPECT_EQ(stats.q_cache_entries, entries);
  // The later replays find their values in the cache, so there are at least as many hits as
  // entries.
  EXPECT_GE(stats.q_cache_hits, entries);
  // Two exact_point calls and one exact_character call each replay the root once: the cache saves
  // queries to the source, not replays.
  EXPECT_EQ(stats.root_replays, 3u);
  // The exact side never touches the interval lattice kept for reuse.
  EXPECT_FALSE(source.observation_slot());
}

TEST(ExactPoint, StopsAtTheExactBitBudget) {
  FakeSource source = sample_model();
  numeric::ExactStats stats;
  // Far too small on purpose: the model's total count of 83 alone needs seven bits.
  stats.max_bits_limit = 3;
  numeric::Arithmetic arithmetic(stats, nullptr);
  QCache cache;
  EXPECT_EQ(exact_point(source, host("我们是中国"), U'人', cache, arithmetic).error().message,
            "budget_exceeded_exact_bits");
}

TEST(NewTokens, KeepThePartsOfTokensAfterTheRun) {
  struct Case {
    const char* host;
    const char* word;
    std::vector<std::string> tokens;
  };
  // The host's run and the word are tokenized as one text, and only what lies behind the run is
  // returned. For 你 and 好人 the longest match is 你好, so the parts are 好 and 人 even though 好人 is a
  // word too. After abc the run is empty and the whole word is kept.
  const std::vector<Case> cases = {
      {"我们", "是中国人", {"是", "中国人"}},
      // 中 and 国人 join into 中国人: the word's first token is only 国人.
      {"中", "国人", {"国人"}},
      {"你", "好人", {"好", "人"}},
      {"abc", "中国", {"中国"}},
      {"我们", "", {}},
  };
  FakeSource source = sample_model();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.host) + " + " + c.word);
    KernelStats stats;
    const auto tokens = new_tokens(source, host(c.host), c.word, stats, nullptr);
    ASSERT_TRUE(tokens) << tokens.error().message;
    EXPECT_EQ(*tokens, c.tokens);
  }
}

TEST(NewTokens, RefusesATokenizerThatDoesNotSpellItsInputAndCountsItsTime) {
  FakeSource source = sample_model();
  // 我们是中国 splits into 我们, 是 and 中国; without the last token the rest spells only 我们是.
  source.tokenizer_drops_last = true;
  KernelStats stats;
  EXPECT_EQ(new_tokens(source, host("我们"), "是中国", stats, nullptr).error().message,
            "training_tokenizer_surface_contract_mismatch");
  // The time is recorded on the failing path too.
  EXPECT_GT(stats.new_tokens_ns, 0u);
}

}  // namespace
}  // namespace ime::zh_prediction::kernel
