/*
 * Checks how the engine mixes a base score with the user's learned counts and with its recency
 * cache. The fixture's make fills both stores with small counts, and a test may then change what
 * was learned, the cache gamma, the attached model or the root before it reads a score. The mix is
 * (1 - u - g) x base + u x user + g x cache. An attached model takes the place of the runtime's
 * own counts, while the cache stays with the engine. Expected values are fractions of the seeded
 * counts, so changing a count in make changes the results of several tests.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine/engine.h"
#include "engine/engine/engine_fixture.h"

namespace ime::engine {
namespace {

using testing::LanguageFolder;

// Joins the earlier and the later word into one pair key. It is concatenated and not written
// inside a literal, because a hex escape takes every hex digit that follows: "a\x1Fb" would read
// the b as part of the escape.
const std::string kSep = "\x1F";
using Tokens = std::vector<std::string>;

class Blending : public ::testing::Test {
 protected:
  Engine make(const std::string& lang) {
    Engine engine = folder.shell(lang, {{"a", 5}, {"b", 4}, {"c", 3}, {"x", 1}});
    // An ASSERT macro returns without a value and so cannot stand in a function that returns an
    // Engine; a failed load is recorded and the test goes on.
    EXPECT_TRUE(
        engine.load_blocklist(folder.write(lang + "_block.tsv", "x\tblock_word\nc b\tblock_assoc\n")).ok());
    // Fallback counts: n + 10 = 20. Recency cache: C + 5 = 10.
    FallbackCounts& personal = engine.runtime_mut().personal;
    // x has the highest count although it is blocked, so a score of 0 for it can come only from
    // the block list and not from a missing count.
    personal.words = {{"a", 3}, {"b", 1}, {"x", 5}};
    personal.pairs.set_flat("a" + kSep + "b", 2);
    // The blocked pair has the largest count. If the mask failed, b after c would score 2 x 6 / 20
    // = 0.6 and not its unigram share of 1 / 20.
    personal.pairs.set_flat("c" + kSep + "b", 6);
    // learned decides whether the counts weigh anything at all; total goes into the denominators
    // and into the Chinese weight.
    personal.learned = 2;
    personal.total = 10;
    RecencyCache& cache = engine.runtime_mut().cache;
    cache.words = {{"a", 2}, {"b", 1}, {"x", 3}};
    cache.pairs = {{"a" + kSep + "b", 1.5}, {"c" + kSep + "b", 4}};
    cache.total = 5;
    return engine;
  }

  // n says how much the model learned, and 0 takes its weight away. mass sets the denominator,
  // mass + 10. The language is read from lang_of_model, so a test that needs another one sets that
  // field before the call.
  user_model::UserModel user_model(double n, double mass) {
    auto model = *user_model::UserModel::create(lang_of_model, std::nullopt, std::nullopt, false, false);
    user_model::PublishedModel& published = model.model_mut();
    published.uni = {{"a", 7}, {"b", 1}};
    published.n = n;
    published.mass = mass;
    model.fixture_set_pair("a" + kSep + "b", 5);
    return model;
  }

  LanguageFolder folder;
  std::string lang_of_model = "en";
};

// A score is the larger of the word's own share and twice its pair share after the last token. For
// b after a the user score is max(1 / 20, 2 x 2 / 20) = 0.2.
TEST_F(Blending, UserAndCacheScoresFollowTheirCounts) {
  const Engine engine = make("en");
  struct Case {
    const char* name;
    const char* word;
    Tokens context;
    double user;
    double cache;
  };
  const Case cases[] = {
      {"unigram share", "a", {}, 3.0 / 20, 2.0 / 10},
      {"pair share when larger", "b", {"a"}, 2 * 2.0 / 20, 2 * 1.5 / 10},
      {"only the last token counts", "b", {"c", "a"}, 2 * 2.0 / 20, 2 * 1.5 / 10},
      {"unigram share when larger", "a", {"b"}, 3.0 / 20, 2.0 / 10},
      {"a context-masked pair gives the unigram share", "b", {"c"}, 1.0 / 20, 1.0 / 10},
      {"a block-list text scores 0", "x", {}, 0, 0},
      {"an unknown word scores 0", "q", {"a"}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(engine.user_score(c.word, c.context), c.user);
    EXPECT_DOUBLE_EQ(engine.cache_score(c.word, c.context), c.cache);
  }
}

// The word counts stay in place, so the zeros come from learned and total alone. Without that rule
// the cache would still give a 2 / (0 + 5) = 0.4.
TEST_F(Blending, NothingLearnedGivesZeroScores) {
  Engine engine = make("en");
  engine.runtime_mut().personal.learned = 0;
  engine.runtime_mut().cache.total = 0;
  EXPECT_EQ(engine.user_score("a", Tokens{}), 0.0);
  EXPECT_EQ(engine.cache_score("a", Tokens{}), 0.0);
}

TEST_F(Blending, AttachedModelScoresWithItsOwnCounts) {
  Engine engine = make("en");
  engine.set_user(user_model(1, 4));
  // UserModel::score: total = mass + 10 = 14; the runtime's counts are unused.
  EXPECT_DOUBLE_EQ(engine.user_score("a", Tokens{}), 7.0 / 14);
  EXPECT_DOUBLE_EQ(engine.user_score("b", Tokens{"a"}), 2 * 5.0 / 14);
  EXPECT_DOUBLE_EQ(engine.user_score("x", Tokens{}), 0);
  // The cache belongs to the engine whatever model is attached.
  EXPECT_DOUBLE_EQ(engine.cache_score("a", Tokens{}), 2.0 / 10);
}

TEST_F(Blending, WithoutWeightsTheBaseComesBackBitForBit) {
  Engine engine = make("en");
  engine.runtime_mut().personal.learned = 0;
  engine.set_cache_gamma(0);
  // The bits are compared because -0.0 == 0.0 holds. Mixing with zero weights would compute -0.0 +
  // 0.0 = 0.0 and lose the sign, so the base has to come back without any arithmetic.
  for (const double base : {0.1, -0.0, 4.9e-324, -27.631021115928547}) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(engine.blend(base, "a", Tokens{"b"})),
              std::bit_cast<std::uint64_t>(base));
  }
  // An attached model that learned nothing weighs 0 even though the
  // runtime's fallback counts did learn.
  engine.runtime_mut().personal.learned = 2;
  engine.set_user(user_model(0, 8));
  EXPECT_EQ(engine.blend(0.1, "a", Tokens{}), 0.1);
}

TEST_F(Blending, WeightsFollowTheLanguageTheModelAndTheCache) {
  const double base = -3.5;
  struct Case {
    const char* name;
    std::string lang;
    bool attach;
    double gamma;
    double user_weight;
    double cache_weight;
    double user;
    double cache;
  };
  // The Chinese weight grows with the evidence as 0.3 x n / (n + 20): 0.1 for n = 10 and 0.15 for
  // n = 20. The other language has the full 0.3 at once.
  const Case cases[] = {
      // Fallback counts: t = 2, n = 10.
      {"other language, fallback", "en", false, 0, 0.3, 0, 3.0 / 20, 0},
      {"Chinese, fallback", "zh", false, 0, 0.3 * 10 / 30, 0, 3.0 / 20, 0},
      // The model: t = 1, n = 20 gives 0.15 for Chinese.
      {"other language, model", "en", true, 0, 0.3, 0, 7.0 / 30, 0},
      {"Chinese, model", "zh", true, 0, 0.15, 0, 7.0 / 30, 0},
      {"cache only", "en", false, 0.15, 0.3, 0.15, 3.0 / 20, 2.0 / 10},
      {"Chinese, model and cache", "zh", true, 0.25, 0.15, 0.25, 7.0 / 30, 2.0 / 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before user_model runs, so that the model is created for the same language as the
    // engine.
    lang_of_model = c.lang;
    Engine engine = make(c.lang);
    engine.set_cache_gamma(c.gamma);
    if (c.attach) engine.set_user(user_model(1, 20));
    // For the last case this is 0.6 x -3.5 + 0.15 x 7 / 30 + 0.25 x 0.2 = -2.015.
    const double expected =
        (1 - c.user_weight - c.cache_weight) * base + c.user_weight * c.user + c.cache_weight * c.cache;
    EXPECT_DOUBLE_EQ(engine.blend(base, "a", Tokens{}), expected);
  }
}

// With nothing learned the user's share goes back to the base. The 0.3 is the cache's pair score
// for b after a, 2 x 1.5 / 10.
TEST_F(Blending, CacheAloneMixesEightyFivePercentOfTheBase) {
  Engine engine = make("en");
  engine.runtime_mut().personal.learned = 0;
  engine.set_cache_gamma(0.15);
  EXPECT_DOUBLE_EQ(engine.blend(-2.0, "b", Tokens{"a"}), 0.85 * -2.0 + 0.15 * 0.3);
}

TEST_F(Blending, RootDecidesTheContextsAndMasks) {
  lang_of_model = "zh";
  Engine engine = make("zh");
  engine.set_cache_gamma(0.25);
  ZhPersonalRoot root;
  root.history_context = "a";
  root.cache_context = "a";
  root.global_masks = {"x"};
  root.context_masks = {"a"};
  const double base = -1.0;
  const double user_weight = 0.3 * 10 / 30;
  // 1 - 0.1 - 0.25 = 0.65, the part of the base that stays in each blend below.
  const double rest = 1 - user_weight - 0.25;

  // b after the root's contexts: the pair shares after a.
  EXPECT_DOUBLE_EQ(engine.zh_root_cache_score("b", root), 2 * 1.5 / 10);
  // The root's contexts win over the token c, after which b would be blocked and fall to its
  // unigram shares.
  EXPECT_DOUBLE_EQ(engine.blend_with_root(base, "b", Tokens{"c"}, &root),
                   rest * base + user_weight * (2 * 2.0 / 20) + 0.25 * (2 * 1.5 / 10));
  // A context-masked word scores as if there were no context.
  EXPECT_DOUBLE_EQ(engine.zh_root_cache_score("a", root), 2.0 / 10);
  EXPECT_DOUBLE_EQ(engine.blend_with_root(base, "a", Tokens{"b"}, &root),
                   rest * base + user_weight * (3.0 / 20) + 0.25 * (2.0 / 10));
  // A globally masked word keeps only its share of the base, even though the
  // recency cache and the fallback counts hold it.
  root.global_masks = {"a"};
  EXPECT_EQ(engine.zh_root_cache_score("a", root), 0.0);
  // The weights of a masked word are not handed back to the base: the result is -0.65 and not -1.
  EXPECT_DOUBLE_EQ(engine.blend_with_root(base, "a", Tokens{}, &root), rest * base);
  // Without a cache context the cache is read without context.
  root.global_masks.clear();
  root.cache_context.reset();
  EXPECT_DOUBLE_EQ(engine.zh_root_cache_score("b", root), 1.0 / 10);
  // No root: the tokens decide, and the engine's block list masks c b.
  EXPECT_DOUBLE_EQ(engine.blend(base, "b", Tokens{"a"}),
                   rest * base + user_weight * (2 * 2.0 / 20) + 0.25 * (2 * 1.5 / 10));
  EXPECT_DOUBLE_EQ(engine.blend(base, "b", Tokens{"c"}),
                   rest * base + user_weight * (1.0 / 20) + 0.25 * (1.0 / 10));
}

}  // namespace
}  // namespace ime::engine
