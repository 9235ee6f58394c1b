/*
 * Works out the probability of a word after up to two previous words and compares it exactly with
 * the formula written out in the test. A context is built from the farther and the nearer previous
 * word, with a cache that keeps rows between calls; asked for a word, it folds its rows over the
 * lower value x passed in. Lexicons of stored probabilities, of counts and of discounted counts
 * each follow their own formula. The remaining tests cover the borrowed form of a context,
 * cancellation, caching, unigram values and the summing of a probability mass.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine/engine.h"
#include "engine/engine/engine_fixture.h"
#include "engine/engine/scoring_lexicons.h"

namespace ime::engine {
namespace {

using testing::LanguageFolder;

// The probability lexicon holds integers in billionths: 300'000'000 stands for 0.3.
constexpr double kScale = 1e9;

class ZhProbabilityContexts : public ::testing::Test {
 protected:
  Engine open(const tolv::tools::LexiconSource& source) { return Engine::create(folder_.lexicon(source)); }

  // A missing word fails the test without stopping it. The 0 returned is itself a valid word id,
  // so later values in that test mean nothing.
  static std::uint32_t id(const Engine& engine, std::string_view word) {
    const auto found = engine.assets().lexicon.word_id(word);
    EXPECT_TRUE(found.has_value()) << word;
    return found.value_or(0);
  }
  // The id is signed because zh_uni_prob() also takes -1 for no word.
  static double unigram(const Engine& engine, std::string_view word) {
    return engine.zh_uni_prob(static_cast<std::int32_t>(id(engine, word)));
  }
  // far is the word before near, and x is the value the rows are folded over. Each call has a new
  // cache, so no row from an earlier check can affect the result.
  static double owned(const Engine& engine, std::optional<std::uint32_t> far,
                      std::optional<std::uint32_t> near, std::uint32_t word, double x) {
    ZhRowCache cache;
    const auto context = engine.zh_probability_context_controlled(far, near, cache, nullptr);
    EXPECT_TRUE(context.ok());
    return context->probability(word, x);
  }

  LanguageFolder folder_;
};

// Each value against its formula, with the operations in the same order.
TEST_F(ZhProbabilityContexts, ProbabilityLexiconValues) {
  const Engine engine = open(testing::probability_lexicon());
  const std::uint32_t we = id(engine, "我们");
  const std::uint32_t is = id(engine, "是");
  const std::uint32_t china = id(engine, "中国");
  const std::uint32_t good = id(engine, "好");
  const std::uint32_t person = id(engine, "人");
  const double x = 0.01;

  // The sentence start at half weight: 0.5 × value / scale + (0.5 λ + 0.5) x.
  const double start_lambda = 1.0 - 400'000'000.0 / kScale;
  // 0.01 × (0.5 × 0.6 + 0.5) + 0.3 × 0.5 = 0.158, apart from rounding. The grouping has to match
  // the engine's, since another one can differ in the last bit.
  EXPECT_EQ(owned(engine, std::nullopt, std::nullopt, we, x),
            x * (0.5 * start_lambda + (1.0 - 0.5)) + 300'000'000.0 / kScale * 0.5);
  EXPECT_EQ(owned(engine, std::nullopt, kSentenceStartId, we, x),
            owned(engine, std::nullopt, std::nullopt, we, x))
      << "the sentence start as the previous word is no previous word";

  // After 我们 是: the bigram row of 是, then the trigram row on top.
  const double is_lambda = 1.0 - 200'000'000.0 / kScale;
  const double pair_lambda = 1.0 - 600'000'000.0 / kScale;
  // (0.01 × 0.8 + 0.2) × 0.4 + 0.6 = 0.6832: the bigram result becomes the lower value of the
  // trigram row.
  EXPECT_EQ(owned(engine, we, is, china, x),
            (x * is_lambda + 200'000'000.0 / kScale) * pair_lambda + 600'000'000.0 / kScale);
  EXPECT_EQ(owned(engine, we, is, good, x), (x * is_lambda) * pair_lambda) << "listed in neither row";
  EXPECT_EQ(owned(engine, std::nullopt, person, china, x), x)
      << "a word without a bigram context leaves the unigram value";
}

TEST_F(ZhProbabilityContexts, CountLexiconValues) {
  const Engine engine = open(testing::count_lexicon("zh", false));
  const std::uint32_t we = id(engine, "我们");
  const std::uint32_t is = id(engine, "是");
  const std::uint32_t china = id(engine, "中国");
  const std::uint32_t person = id(engine, "人");
  const double x = 0.01;

  // The sentence start interpolates at half weight.
  EXPECT_EQ(owned(engine, std::nullopt, std::nullopt, we, x), x * (1.0 - 0.5) + 30.0 / 40.0 * 0.5);
  // The sentence start named as the previous word is an ordinary context of
  // factor 1, which replaces.
  ZhRowCache cache;
  // In this lexicon the two ways to name the sentence start differ: as no previous word it gives
  // 0.01 × 0.5 + 0.75 × 0.5 = 0.38, as kSentenceStartId it gives 0.75 with nothing left of x.
  const auto start = engine.zh_probability_context_controlled(std::nullopt, kSentenceStartId, cache, nullptr);
  ASSERT_TRUE(start.ok());
  EXPECT_EQ(start->probability(we, x), 30.0 / 40.0);
  EXPECT_TRUE(cache.contains(kSentenceStartId));

  EXPECT_EQ(owned(engine, we, is, china, x), 4.0 / 6.0) << "the trigram row replaces";
  // 0.15 × 0.01 = 0.0015. The factor also applies to 人 below, which has no row at all, whereas the
  // probability lexicon leaves x unchanged in that case.
  EXPECT_EQ(owned(engine, std::nullopt, is, person, x), 0.15 * x) << "a word the row lacks backs off";
  EXPECT_EQ(owned(engine, std::nullopt, person, china, x), 0.15 * x)
      << "no bigram context and no trigram row";
}

TEST_F(ZhProbabilityContexts, DiscountedCountLexiconValues) {
  const Engine engine = open(testing::count_lexicon("zh", true));
  const std::uint32_t we = id(engine, "我们");
  const std::uint32_t is = id(engine, "是");
  const std::uint32_t china = id(engine, "中国");
  const std::uint32_t good = id(engine, "好");
  const double x = 0.01;

  // The row of 是 holds 中国 7 and 好 1, the latter below the discount 1.5:
  // the kept mass is the sum of the discounted counts.
  const double total = 8.0;
  // Each count is clamped before summing: 5.5 + 0 is kept, so lambda is 1 - 5.5 / 8 = 0.3125.
  // Using 8 - 2 × 1.5 = 5 would give 0.375, because 好 has only 1 to lose.
  const double kept = std::max(7.0 - 1.5, 0.0) + std::max(1.0 - 1.5, 0.0);
  const double lambda = std::min(std::max(1.0 - kept / total, 0.0), 1.0);
  // 0.01 × 0.3125 + 5.5 / 8 = 0.690625, which the trigram row then takes as its lower value.
  const double lower = x * lambda + std::max(7.0 - 1.5, 0.0) / total;
  EXPECT_EQ(owned(engine, std::nullopt, is, china, x), lower);
  EXPECT_EQ(owned(engine, std::nullopt, is, good, x), x * lambda + 0.0 / total);

  // The trigram row (中国 4, 人 2, discount 0.5, none below it) keeps
  // total − n × D and interpolates over the lower value.
  const double tri_total = 6.0;
  // With no count below the discount the short form holds: 5 / 6 is kept and lambda is about 1 /
  // 6. The result is 0.690625 / 6 + 3.5 / 6, about 0.6984.
  const double tri_lambda = std::min(std::max(1.0 - (tri_total - 2.0 * 0.5) / tri_total, 0.0), 1.0);
  EXPECT_EQ(owned(engine, we, is, china, x), lower * tri_lambda + std::max(4.0 - 0.5, 0.0) / tri_total);
}

TEST_F(ZhProbabilityContexts, ALexiconWithoutSentenceStartRowsSkips) {
  tolv::tools::LexiconSource source = testing::probability_lexicon();
  // A bigram row without a context belongs to the sentence start; the rows of ordinary words stay.
  std::erase_if(source.bigrams, [](const auto& row) { return !row.context; });
  const Engine engine = open(source);
  ZhRowCache cache;
  const auto context = engine.zh_probability_context_controlled(std::nullopt, std::nullopt, cache, nullptr);
  ASSERT_TRUE(context.ok());
  // skip says that there is nothing to fold in, and probability() then returns x as it came.
  EXPECT_TRUE(context->skip);
  EXPECT_EQ(context->probability(id(engine, "我们"), 0.0123), 0.0123);
}

// Both forms over every word after every kind of context give the same
// bits, with fresh caches and with caches carried over.
TEST_F(ZhProbabilityContexts, TheOwnedAndTheBorrowedFormAgree) {
  const tolv::tools::LexiconSource sources[] = {testing::probability_lexicon(),
                                                testing::count_lexicon("zh", false),
                                                testing::count_lexicon("zh", true)};
  for (const auto& source : sources) {
    SCOPED_TRACE(source.kneser_ney ? "discounted" : std::to_string(source.version));
    const Engine engine = open(source);
    const std::uint32_t we = id(engine, "我们");
    const std::uint32_t is = id(engine, "是");
    const std::uint32_t person = id(engine, "人");
    // 是 is the nearer word twice, so its second use can find the row already cached. 人 stands for
    // a previous word without a bigram row.
    const std::optional<std::uint32_t> contexts[][2] = {{std::nullopt, std::nullopt},
                                                        {std::nullopt, kSentenceStartId},
                                                        {std::nullopt, is},
                                                        {we, is},
                                                        {is, person},
                                                        {kSentenceStartId, we}};
    // New caches for each lexicon: they are keyed by word id, and ids and rows belong to one
    // engine.
    ZhRowCache owned_cache;
    ZhRowViewCache view_cache;
    for (const auto& [far, near] : contexts) {
      const auto owned_context = engine.zh_probability_context_controlled(far, near, owned_cache, nullptr);
      const auto view_context = engine.zh_probability_context_view_controlled(far, near, view_cache, nullptr);
      ASSERT_TRUE(owned_context.ok() && view_context.ok());
      for (std::uint32_t word = 0; word < engine.assets().lexicon.word_count(); ++word) {
        const double x = unigram(engine, engine.assets().lexicon.word(word));
        // The borrowed form takes a token and can fail at this step, so its result is checked
        // before it is read; the owned form returns a plain number.
        const auto borrowed = view_context->probability_controlled(word, x, nullptr);
        ASSERT_TRUE(borrowed.ok());
        // Comparing bits is stricter than ==, which takes 0.0 and -0.0 as equal.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(*borrowed),
                  std::bit_cast<std::uint64_t>(owned_context->probability(word, x)))
            << engine.assets().lexicon.word(word);
      }
    }
  }
}

TEST_F(ZhProbabilityContexts, ACancelledBuildCachesNothing) {
  const Engine engine = open(testing::probability_lexicon());
  ImeQueryToken token;
  token.cancel();
  ZhRowCache cache;
  ZhRowViewCache view_cache;
  EXPECT_FALSE(engine.zh_probability_context_controlled(std::nullopt, std::nullopt, cache, &token).ok());
  EXPECT_FALSE(engine.zh_probability_context_controlled(std::nullopt, id(engine, "是"), cache, &token).ok());
  EXPECT_FALSE(
      engine.zh_probability_context_view_controlled(std::nullopt, id(engine, "是"), view_cache, &token).ok());
  EXPECT_TRUE(cache.empty());
  EXPECT_TRUE(view_cache.empty());
  // The sentence start row is held in the engine's assets and not in the caller's cache, so it
  // needs its own check: one left by a cancelled build would be seen by later queries.
  EXPECT_EQ(engine.assets().zh_sentence_start.get(), nullptr);

  ASSERT_TRUE(engine.zh_probability_context_controlled(std::nullopt, std::nullopt, cache, nullptr).ok());
  const auto start = engine.assets().zh_sentence_start.get();
  ASSERT_NE(start, nullptr);
  ASSERT_TRUE(engine.zh_probability_context_controlled(std::nullopt, std::nullopt, cache, nullptr).ok());
  EXPECT_EQ(engine.assets().zh_sentence_start.get(), start) << "built once";
}

TEST_F(ZhProbabilityContexts, CachesRowsOfPreviousWordsAndTheirAbsence) {
  const Engine engine = open(testing::probability_lexicon());
  ZhRowCache cache;
  const std::uint32_t is = id(engine, "是");
  const std::uint32_t person = id(engine, "人");
  const auto first = engine.zh_probability_context_controlled(std::nullopt, is, cache, nullptr);
  const auto again = engine.zh_probability_context_controlled(id(engine, "我们"), is, cache, nullptr);
  // The same pointer, although the second context also has a farther word: the bigram row depends
  // on the nearer word alone.
  EXPECT_EQ(first->lower, again->lower) << "one shared row";
  ASSERT_TRUE(engine.zh_probability_context_controlled(std::nullopt, person, cache, nullptr).ok());
  ASSERT_TRUE(cache.contains(person));
  // A null entry records that 人 has no row. contains() tells it from a word not yet looked up, and
  // code reading the cache must test the pointer before using it.
  EXPECT_EQ(cache.at(person), nullptr);
}

TEST_F(ZhProbabilityContexts, UnigramValues) {
  LanguageFolder folder;
  tolv::tools::LexiconSource discounted = testing::count_lexicon("mvf", true);
  const Engine plain = open(testing::count_lexicon("mvf", false));
  const double total = static_cast<double>(plain.assets().lexicon.uni_total());
  EXPECT_EQ(plain.zh_uni_prob(-1), 0.0);
  EXPECT_EQ(unigram(plain, "是"), 60.0 / total);
  EXPECT_EQ(plain.p_uni_gated(id(plain, "是"), false), 60.0 / total);
  // The flag is set but no raw counts are loaded, so the full count is used.
  EXPECT_EQ(plain.p_uni_str("是", true), 60.0 / total);
  EXPECT_EQ(plain.p_uni_str("不是", false), 0.0);

  Engine gated = Engine::create(folder.lexicon(testing::count_lexicon("mvf", false)));
  ASSERT_TRUE(gated.load_suffix_raw(folder.write("mvf_suffix_raw.tsv", "是\t5\n")).ok());
  // Only the numerator changes; the total stays that of the full counts.
  EXPECT_EQ(gated.p_uni_gated(id(gated, "是"), true), 5.0 / total) << "after a number the raw count counts";
  EXPECT_EQ(gated.p_uni_gated(id(gated, "是"), false), 60.0 / total);
  // 我们 is not in the raw file and falls back to its full count, not to 0.
  EXPECT_EQ(gated.p_uni_gated(id(gated, "我们"), true), 40.0 / total);

  // With discounts: the larger of a tenth and the continuation share. 是
  // follows two contexts (the sentence start and 我们) of six.
  const Engine kn = open(discounted);
  const double continuation = static_cast<double>(kn.assets().lexicon.cont_uni(id(kn, "是"))) /
                              static_cast<double>(kn.assets().lexicon.cont_total());
  // The continuation share is 2 / 6, about 0.333, and the other term cannot exceed 0.1, so the
  // share wins. For 我 it is 0 and the tenth remains.
  EXPECT_EQ(kn.p_uni_gated(id(kn, "是"), false), std::max(0.1 * (60.0 / total), continuation));
  EXPECT_EQ(kn.p_uni_gated(id(kn, "我"), false), 0.1 * (50.0 / total)) << "a word that follows nothing";
}

TEST(ZhUniProb, AnEmptyTotalDividesByOne) {
  LanguageFolder folder;
  // The only word has count 0, so the total is 0 too. 0 / 0 would be NaN, which equals nothing;
  // dividing by one gives 0.
  const Engine engine = Engine::create(folder.lexicon("zh", {{"好", 0}}));
  EXPECT_EQ(engine.zh_uni_prob(0), 0.0);
}

TEST(ZhProbabilityMass, AddsSmallestFirstWhateverTheOrder) {
  // The map has no fixed order, and a floating-point sum depends on its order: adding -1e16 and
  // 1e16 first would give 2, not 0. Doubles near 1e16 are 2 apart, so a single 1 is lost.
  std::unordered_map<std::string, double> scores{{"a", 1e16}, {"b", 1.0}, {"c", 1.0}, {"d", -1e16}};
  // Smallest first: -1e16 + 1 + 1 rounds back to -1e16, then + 1e16 = 0.
  EXPECT_EQ(Engine::zh_probability_mass(scores), (((-0.0 + -1e16) + 1.0) + 1.0) + 1e16);
  // The sum starts at -0.0, which leaves any first addend unchanged and comes back as it is when
  // there is nothing to add. Since -0.0 == 0.0 holds, only signbit shows it.
  const double empty = Engine::zh_probability_mass({});
  EXPECT_EQ(empty, 0.0);
  EXPECT_TRUE(std::signbit(empty));
}

}  // namespace
}  // namespace ime::engine
