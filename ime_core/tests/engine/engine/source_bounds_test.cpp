/*
 * Checks that the upper bounds on next-word probability which the engine derives from a lexicon,
 * and the signed log-score intervals built on them, enclose the exact values. Random lexicons are
 * opened by an engine, the same probabilities are recomputed as GMP rationals, and 256-bit MPFR
 * compares their logarithms with the intervals. The bounds come from proof_source_bounds first,
 * and their recent part is then handed to proof_signed_score_bounds. Smaller cases with known
 * numbers cover the sentence-start row, a count model, rows that contradict their stored mass,
 * empty queries, words outside the source and cancellation.
 */
#include <gmock/gmock.h>
#include <gmpxx.h>
#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/engine/engine.h"
#include "engine/engine/engine_fixture.h"
#include "engine/engine/scoring_lexicons.h"
#include "user/signed_choice/feature.h"

namespace ime::engine {
namespace {

using ::testing::IsEmpty;
using testing::LanguageFolder;
using tolv::tools::LexiconSource;

// Coefficients are integers in units of one billionth, so 300'000'000 means 0.3. The scale itself
// still fits 32 bits.
constexpr std::uint32_t kScale = 1'000'000'000;

// ln of a positive rational plus a double lies within [lo, hi]: checked with
// 256-bit MPFR, rounding the logarithm outward.
::testing::AssertionResult encloses(double lo, double hi, const mpq_class& p, double delta) {
  mpfr_t x, down, up;
  // The variadic list ends at a null mpfr_ptr, and the cast gives that terminator the pointer type
  // mpfr_inits2 reads.
  mpfr_inits2(256, x, down, up, static_cast<mpfr_ptr>(nullptr));
  // A rational such as 1/3 has no exact 256-bit form, so it is rounded down for the lower end and
  // up for the upper one. The logarithm is increasing, so the errors of input, logarithm and sum
  // all push an end the same way and the true value stays between the two.
  mpfr_set_q(x, p.get_mpq_t(), MPFR_RNDD);
  mpfr_log(down, x, MPFR_RNDD);
  mpfr_add_d(down, down, delta, MPFR_RNDD);
  mpfr_set_q(x, p.get_mpq_t(), MPFR_RNDU);
  mpfr_log(up, x, MPFR_RNDU);
  mpfr_add_d(up, up, delta, MPFR_RNDU);
  // Both ends of the bracket must fit, so success proves that the true value itself lies in [lo,
  // hi].
  const bool inside = mpfr_cmp_d(down, lo) >= 0 && mpfr_cmp_d(up, hi) <= 0;
  // Read before the variables are cleared, for use in the failure message.
  const double value = mpfr_get_d(down, MPFR_RNDN);
  mpfr_clears(x, down, up, static_cast<mpfr_ptr>(nullptr));
  if (inside) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << value << " outside [" << lo << ", " << hi << "]";
}

// A random probability lexicon: unigram counts, bigram rows of some words
// and of the sentence start, and trigram rows, each row's coefficients
// adding up to at most the scale.
LexiconSource random_source(std::mt19937_64& rng, std::size_t words) {
  LexiconSource source;
  source.version = 5;
  source.lang = "zh";
  source.source_identity.fill(0x31);
  // Values run from 1 to 1000 and are never zero, so each word has a positive prior and a finite
  // logarithm.
  for (std::size_t i = 0; i < words; ++i)
    source.words.push_back({"w" + std::to_string(i), static_cast<std::uint32_t>(1 + rng() % 1000)});
  // Fills one row with one to five distinct words taken from a shuffled order. Each coefficient is
  // drawn from what the earlier ones left: after 600'000'000 the next is at most 400'000'000. The
  // loop stops once nothing is left, which also keeps the remainder from dividing by zero.
  const auto row = [&](auto add) {
    std::uint64_t left = kScale;
    std::vector<std::size_t> order(words);
    for (std::size_t i = 0; i < words; ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), rng);
    const std::size_t n = 1 + rng() % std::min<std::size_t>(words, 5);
    for (std::size_t i = 0; i < n && left > 0; ++i) {
      const auto q = static_cast<std::uint32_t>(1 + rng() % left);
      left -= q;
      add("w" + std::to_string(order[i]), q);
    }
  };
  // The empty context is the sentence start and always gets a row, the words about half the time.
  // A trigram context can therefore end in a word without a bigram row, which exercises the step
  // down to the prior.
  std::vector<tolv::tools::ContextWord> contexts = {std::nullopt};
  for (std::size_t i = 0; i < words; ++i)
    if (rng() % 2 == 0) contexts.push_back("w" + std::to_string(i));
  for (const auto& context : contexts)
    row([&](const std::string& word, std::uint32_t q) { source.bigrams.push_back({context, word, q}); });
  // Repeated contexts are skipped, because two rows under one context could together exceed the
  // scale. Four draws thus give one to four trigram contexts.
  std::set<std::pair<tolv::tools::ContextWord, std::string>> pairs;
  for (int i = 0; i < 4; ++i) {
    // One value more than there are words: with three words, 3 stands for the sentence start.
    const std::size_t far = rng() % (words + 1);
    const std::size_t near = rng() % words;
    const tolv::tools::ContextWord first =
        far == words ? std::nullopt : std::optional("w" + std::to_string(far));
    if (!pairs.emplace(first, "w" + std::to_string(near)).second) continue;
    row([&](const std::string& word, std::uint32_t q) {
      source.trigrams.push_back({first, "w" + std::to_string(near), word, q});
    });
  }
  return source;
}

// The exact next-word probabilities of a probability lexicon: per previous
// word (0xFFFFFFFF: the sentence start) and word, the largest over its bigram
// context and every trigram context ending in it.
std::map<std::pair<std::uint32_t, std::uint32_t>, mpq_class> exact_probabilities(
    const LexiconSource& source, const format::Lexicon& lexicon) {
  // The dereference needs a word that the lexicon holds, which is so for all words the source was
  // written with.
  const auto id = [&](const tolv::tools::ContextWord& word) {
    return word ? *lexicon.word_id(*word) : kSentenceStartId;
  };
  mpq_class total = 0;
  for (const auto& word : source.words) total += word.value;
  const auto prior = [&](std::uint32_t w) -> mpq_class { return mpq_class(lexicon.unigram(w)) / total; };
  const mpq_class scale(kScale);
  std::map<std::uint32_t, std::map<std::uint32_t, mpq_class>> bigram_q;
  std::map<std::uint32_t, mpq_class> bigram_mass;
  for (const auto& row : source.bigrams) {
    bigram_q[id(row.context)][id(row.word)] = row.value;
    bigram_mass[id(row.context)] += row.value;
  }
  // Interpolates the coefficient with the unigram prior, which receives the mass the row leaves
  // free. The sentence start gives its row a share of one half: with a mass of 0.4 the prior
  // weighs 0.5 + 0.6 * 0.5 = 0.8, and a coefficient of 0.3 adds 0.15.
  const auto bigram = [&](std::uint32_t c, std::uint32_t w) -> mpq_class {
    const mpq_class share = c == kSentenceStartId ? mpq_class(1, 2) : mpq_class(1);
    const mpq_class lambda = 1 - bigram_mass[c] / scale;
    const mpq_class weight = share == 1 ? lambda : (1 - share) + lambda * share;
    // Indexing creates an empty row for an unknown context, which would upset the later contains
    // check. Callers therefore pass contexts that have a row. A word absent from the row has
    // coefficient zero.
    const auto q = bigram_q[c].find(w);
    return prior(w) * weight + (q == bigram_q[c].end() ? mpq_class(0) : q->second) / scale * share;
  };
  std::map<std::pair<std::uint32_t, std::uint32_t>, mpq_class> best;
  // Several trigram contexts may end in the same word, so a second offer for a key replaces the
  // first when it is larger.
  const auto offer = [&](std::uint32_t c, std::uint32_t w, const mpq_class& p) {
    auto [at, inserted] = best.emplace(std::pair{c, w}, p);
    if (!inserted && p > at->second) at->second = p;
  };
  for (const auto& [c, row] : bigram_q)
    for (const auto& [w, q] : row) offer(c, w, bigram(c, w));
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::map<std::uint32_t, mpq_class>> trigram_q;
  for (const auto& row : source.trigrams)
    trigram_q[{id(row.first), id(row.second)}][id(row.word)] = row.value;
  // A word outside the trigram row would get its bigram value times lambda, which is at most 1, so
  // the bigram offers above already cover it. The words of the row itself are the ones left to
  // check.
  for (const auto& [context, row] : trigram_q) {
    mpq_class mass = 0;
    for (const auto& [w, q] : row) mass += q;
    const mpq_class lambda = 1 - mass / scale;
    // The farther word is dropped: the bound has to hold whichever word came before the nearer
    // one.
    const std::uint32_t c = context.second;
    for (const auto& [w, q] : row) {
      // Without a bigram row for the nearer word, the trigram row backs off straight to the prior.
      const mpq_class lower = bigram_q.contains(c) ? bigram(c, w) : prior(w);
      offer(c, w, lower * lambda + q / scale);
    }
  }
  // Only values above the word's prior raise a bound.
  std::erase_if(best, [&](const auto& entry) { return entry.second <= prior(entry.first.second); });
  return best;
}

class EngineSourceBounds : public ::testing::Test {
 protected:
  LanguageFolder folder;
};

// Runs 25 random lexicons from a fixed seed, alternating between no personal data and a user model
// with signed choices. The trace names the round that failed.
TEST_F(EngineSourceBounds, ProbabilityModelBoundsEncloseTheExactValues) {
  std::mt19937_64 rng(7106);
  const auto envelope = proof_numeric::Envelope::create();
  ASSERT_TRUE(envelope.ok());
  for (int round = 0; round < 25; ++round) {
    SCOPED_TRACE(round);
    // Three to ten words, so w0 and w1 exist in each round and their ids can be dereferenced
    // below.
    const LexiconSource source = random_source(rng, 3 + rng() % 8);
    Engine engine = Engine::create(folder.lexicon(source));
    const bool personal = round % 2 == 1;
    if (personal) {
      auto model = *user_model::UserModel::create("zh", std::nullopt, std::nullopt, false, false);
      // These numbers are repeated by ceiling, weight and pair_weight further down, so both places
      // must change together.
      model.model_mut().uni = {{"w0", 1.0}};
      ASSERT_TRUE(*model.choice_mut().signed_state.commit_local(
          "me", model.model().choice.signed_state.frontier(),
          {{signed_choice::Feature::word("w1"), 0.75}, {signed_choice::Feature::pair("w0", "w1"), -2.5}}));
      engine.set_user(model);
    }
    const format::Lexicon& lexicon = engine.assets().lexicon;
    const auto bounds = engine.proof_source_bounds(nullptr);
    ASSERT_TRUE(bounds.ok()) << bounds.error().message;
    const proof_recent::RecentSource& recent = bounds->recent;
    // The three counts show that the walk visited all rows and coefficients of the source and did
    // not stop early.
    EXPECT_EQ(bounds->bi_rows, lexicon.bi_ctx_count());
    EXPECT_EQ(bounds->tri_rows, lexicon.tri_ctx_count());
    EXPECT_EQ(bounds->coefficients, source.bigrams.size() + source.trigrams.size());

    const auto exact = exact_probabilities(source, lexicon);
    // Every raised (context, word) has a row entry within a rounding of the
    // exact value, and no other entry exists.
    std::size_t entries = 0;
    for (const auto& [key, p] : exact) {
      const double value = recent.upper(key.first, key.second);
      // The bound is a double, so it may fall on either side of the rational. A relative error of
      // 1e-12 is allowed, which scales with small probabilities.
      EXPECT_LE(abs(mpq_class(value) - p), p * mpq_class(1, 1000000000000)) << key.first << " " << key.second;
    }
    // The comparison is at most, not equal: a raise too small for double arithmetic may leave no
    // entry, while an entry beyond the exact set makes the count too large.
    for (const std::uint32_t c : recent.contexts()) entries += recent.row(c).size();
    EXPECT_LE(entries, exact.size());

    std::set<std::uint32_t> words;
    for (std::uint32_t w = 0; w < lexicon.word_count(); ++w) words.insert(w);
    const std::uint32_t w0 = *lexicon.word_id("w0");
    const std::uint32_t w1 = *lexicon.word_id("w1");
    const auto signed_bounds =
        engine.proof_signed_score_bounds(recent, words, {w0, "w0"}, *envelope, nullptr);
    ASSERT_TRUE(signed_bounds.ok()) << signed_bounds.error().message;
    const proof_recent::ScoreBounds& score = signed_bounds->bounds;
    // With personal data the default interval has to reach probability 1, whose logarithm is 0.
    // Without it the prior or the floor is the highest value required.
    const double ceiling = personal ? 1.0 : 1e-12;
    const auto weight = [&](std::uint32_t w) { return personal && w == w1 ? 0.75 : 0.0; };
    const auto pair_weight = [&](std::uint32_t h, std::uint32_t w) {
      return personal && h == w0 && w == w1 ? -2.5 : 0.0;
    };
    mpq_class total = 0;
    for (const auto& word : source.words) total += word.value;
    for (const std::uint32_t w : words) {
      const mpq_class prior = mpq_class(lexicon.unigram(w)) / total;
      // Probabilities below the floor count as the floor, so the lowest logarithm is about -27.6.
      // The conversion from double is exact, which makes this the double nearest to 1e-12 and not
      // the fraction itself.
      const mpq_class floor = mpq_class(1e-12);
      const auto& own = score.defaults.at(w);
      // The default holds the floor and the prior (or the ceiling) with the
      // word's own weight.
      EXPECT_TRUE(encloses(own.lo, own.hi, floor, weight(w)));
      EXPECT_TRUE(encloses(own.lo, own.hi, std::max(prior, mpq_class(ceiling)), weight(w)));
      // The hull spans all contexts, so it can be no narrower than the default on either side.
      const auto& hull = score.global.at(w);
      EXPECT_LE(hull.lo, own.lo);
      EXPECT_GE(hull.hi, own.hi);
      // Every context's exact probability with the signed delta of that
      // context lies in the word's hull and in the context's override.
      for (const auto& [key, p] : exact) {
        if (key.second != w) continue;
        // In a personal round, w1 after w0 gets 0.75 - 2.5 = -1.75, and after another context
        // 0.75.
        const double delta = weight(w) + pair_weight(key.first, w);
        EXPECT_TRUE(encloses(hull.lo, hull.hi, std::max(p, floor), delta));
        const auto override_of = score.overrides.find({key.first, w});
        // A context without an override is checked against the hull alone.
        if (override_of != score.overrides.end()) {
          EXPECT_TRUE(encloses(override_of->second.lo, override_of->second.hi, std::max(p, floor), delta));
        }
      }
    }
    // The query context's row is covered by overrides.
    for (const proof_recent::RecentEntry& entry : recent.row(w0))
      EXPECT_TRUE(score.overrides.contains({w0, entry.word})) << entry.word;
  }
}

TEST_F(EngineSourceBounds, SentenceStartRowWeighsTheUnigramPriorByHalf) {
  LexiconSource source = testing::probability_lexicon();
  Engine engine = Engine::create(folder.lexicon(source));
  const format::Lexicon& lexicon = engine.assets().lexicon;
  const auto bounds = engine.proof_source_bounds(nullptr);
  ASSERT_TRUE(bounds.ok()) << bounds.error().message;
  // Start row: 我们 300e6, 是 100e6, so m / S = 0.4.
  const std::uint32_t we = *lexicon.word_id("我们");
  const double prior = engine.zh_uni_prob(static_cast<std::int32_t>(we));
  // The doubles are compared for equality, so the order of operations matters: folding this into
  // prior * 0.8 + 0.15 could differ in the last bit.
  EXPECT_EQ(bounds->recent.upper(std::nullopt, we), prior * (0.5 + 0.5 * (1 - 0.4)) + 0.5 * 0.3);
  EXPECT_EQ(bounds->recent.default_context(), kSentenceStartId);
  EXPECT_NE(bounds->json().find("\"source_bi_rows\":"), std::string::npos);
}

// A stored mass that disagrees with its row must end in an error, not in a bound computed from it.
TEST_F(EngineSourceBounds, BrokenProbabilityRowsAreRefused) {
  struct Case {
    const char* name;
    std::uint64_t bigram_sum;  // what the retained mass of the first bigram context reads as
    const char* error;
  };
  const Case cases[] = {
      {"mass above the scale", std::uint64_t{kScale} + 1, "domain_error: source retained mass"},
      {"row one short of its mass", 400'000'001, "domain_error: incomplete bi retained sum"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine = Engine::create(folder.lexicon(testing::probability_lexicon()));
    // The retained mass of the first bigram context is forged.
    EngineAssets* assets = *engine.assets_mut();
    // The sums are copied, changed and put back as a new owned view, leaving the rows themselves
    // as they were.
    std::vector<std::uint64_t> sums(assets->indexes.bigram_sums.owned().begin(),
                                    assets->indexes.bigram_sums.owned().end());
    ASSERT_FALSE(sums.empty());
    const std::uint64_t actual = sums[0];
    // The value 400'000'001 only selects the second case. What is written is the stored sum plus
    // one, so the coefficients add up to one unit less than the mass claims.
    sums[0] = c.bigram_sum == 400'000'001 ? actual + 1 : c.bigram_sum;
    assets->indexes.bigram_sums = U64View(std::move(sums));
    const auto bounds = engine.proof_source_bounds(nullptr);
    ASSERT_FALSE(bounds.ok());
    EXPECT_EQ(bounds.error().message, c.error);
  }
}

// The expected bound is taken from the engine's own context probabilities, so the stored maximum
// is compared with what a lookup returns.
TEST_F(EngineSourceBounds, CountModelRowsHoldTheLargestContextProbability) {
  const LexiconSource source = testing::count_lexicon("zh", false);
  Engine engine = Engine::create(folder.lexicon(source));
  const format::Lexicon& lexicon = engine.assets().lexicon;
  const auto bounds = engine.proof_source_bounds(nullptr);
  ASSERT_TRUE(bounds.ok()) << bounds.error().message;
  const std::uint32_t we = *lexicon.word_id("我们");
  const std::uint32_t is = *lexicon.word_id("是");
  const std::uint32_t china = *lexicon.word_id("中国");
  const auto probability = [&](std::optional<std::uint32_t> far, std::optional<std::uint32_t> near,
                               std::uint32_t word) {
    // A new cache for each call keeps one context's result from depending on the one before.
    ZhRowCache cache;
    const auto context = engine.zh_probability_context_controlled(far, near, cache, nullptr);
    return context->probability(word, engine.zh_uni_prob(static_cast<std::int32_t>(word)));
  };
  // 中国 after 是: the bigram context and the trigram context 我们 是.
  const double expected = std::max(probability(std::nullopt, is, china), probability(we, is, china));
  EXPECT_EQ(bounds->recent.upper(is, china), expected);
  // Entries exist just for values above the prior; a word without one is already bounded by its
  // prior.
  for (const proof_recent::RecentEntry& entry : bounds->recent.entries())
    EXPECT_GT(entry.value, bounds->recent.prior()[entry.word]);
}

TEST_F(EngineSourceBounds, SignedBoundsOfAnEmptyQueryAndOfWordsOutsideTheSource) {
  Engine engine = Engine::create(folder.lexicon(testing::probability_lexicon()));
  const auto envelope = proof_numeric::Envelope::create();
  ASSERT_TRUE(envelope.ok());
  const auto bounds = engine.proof_source_bounds(nullptr);
  ASSERT_TRUE(bounds.ok());
  // With no words there is nothing to bound, so the call succeeds without evaluating a logarithm.
  const auto empty = engine.proof_signed_score_bounds(bounds->recent, {}, {}, *envelope, nullptr);
  ASSERT_TRUE(empty.ok());
  EXPECT_THAT(empty->bounds.defaults, IsEmpty());
  EXPECT_THAT(empty->bounds.overrides, IsEmpty());
  EXPECT_EQ(empty->bounds.log_evaluations, 0u);
  EXPECT_NE(empty->statistics.find("\"signed_query_pair_entries\":0,\"query_distinct_words\":0}"),
            std::string::npos);
  // Searching backwards from position 0 can match at the very start alone, so this tests the
  // prefix of the text.
  EXPECT_EQ(empty->statistics.rfind("{\"signed_bound_ns\":", 0), 0u);

  // Ids run from 0 to word_count() - 1, which makes the count itself the first id outside.
  const std::uint32_t vocabulary = engine.assets().lexicon.word_count();
  const auto outside = engine.proof_signed_score_bounds(bounds->recent, {vocabulary}, {}, *envelope, nullptr);
  ASSERT_FALSE(outside.ok());
  EXPECT_EQ(outside.error().message, "domain_error: word outside source");
  // A user word resolves by its index instead; without personal data its
  // interval is the floor alone.
  const auto user_word =
      engine.proof_signed_score_bounds(bounds->recent, {0x80000000u}, {}, *envelope, nullptr);
  ASSERT_TRUE(user_word.ok()) << user_word.error().message;
  const auto& own = user_word->bounds.defaults.at(0x80000000u);
  EXPECT_TRUE(encloses(own.lo, own.hi, mpq_class(1e-12), 0.0));
  // The width is checked too, since a very wide interval would also enclose the floor.
  EXPECT_LT(own.hi - own.lo, 1e-9);

  // The token is cancelled before the call, so the error shows that it is looked at during the
  // work.
  ImeQueryToken token;
  token.cancel();
  EXPECT_EQ(engine.proof_source_bounds(&token).error().message, "cancelled");
}

}  // namespace
}  // namespace ime::engine
