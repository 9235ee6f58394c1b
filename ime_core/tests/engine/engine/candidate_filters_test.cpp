/*
 * Checks three filters that decide whether a candidate text is offered and with what score. The
 * first mixes a context probability, a continuation score, the user's counts and the recency cache
 * into one number, and gives nothing when no positive score is left. The second cuts a prefix off
 * a key and lets the rest through only if it is wanted, has a positive finite score and is blocked
 * neither by the engine nor by the attached user model. The third is plain membership in a set
 * with one optional exclusion.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine/candidate_filters.h"
#include "engine/engine/engine.h"
#include "engine/engine/engine_fixture.h"

namespace ime::engine {
namespace {

using testing::LanguageFolder;
using zh_probability::RowMode;
using zh_probability::ZhProbabilityContext;
using Scored = std::optional<std::pair<std::string, double>>;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The weight of the model's share against the user's counts: it multiplies that share and is added
// to the user's mass in the denominator.
constexpr double kPrior = 7.0 / 3.0;

// A context whose own row gives 中国 0.25 and 人 a value that is not a number.
ZhProbabilityContext fixed_context(const format::Lexicon& lexicon) {
  ZhProbabilityContext context;
  context.direct = true;
  context.context_row.mode = RowMode::kReplace;
  // Both ids are dereferenced unchecked, so a lexicon passed in has to hold both words.
  context.context_row.probabilities = {{*lexicon.word_id("中国"), 0.25}, {*lexicon.word_id("人"), kNaN}};
  return context;
}

TEST(ZhPredictCandidateScore, MixesTheModelTheUserAndTheCache) {
  LanguageFolder folder;
  // 好 is in the lexicon but not in the context row, while 外 and 负 below are in no lexicon at all;
  // the two ways of having no probability are kept apart.
  const format::Lexicon lexicon = folder.lexicon("zh", {{"中国", 30}, {"人", 25}, {"好", 0}});
  const ZhProbabilityContext context = fixed_context(lexicon);
  const TextScores continuations = {{"中国", 0.1}, {"人", 0.2}, {"外", 0.3}, {"负", -0.5}};
  const TextScores personal = {{"中国", 2}, {"外", 1}};
  const TextScores recent = {{"中国", 0.5}};
  const TextScores none;

  struct Case {
    const char* name;
    const char* text;
    double personal_mass;
    double model_total;
    double recent_mass;
    double normaliser;
    Scored expected;
  };
  // Worked through for 中国: the larger of 0.25 and 0.1 is 0.25. With the user's counts it becomes
  // (2 + 0.5 x 7 / 3) / (7 / 3 + 3) = 0.59375. With the cache and a normaliser of 4 it becomes 0.5
  // x 0.3 / 2 + 0.7 x 0.0625 = 0.11875. Without a model total the prior leaves the denominator
  // too, which gives 外 1 / 3.
  const std::vector<Case> cases = {
      {"the context's probability above the continuation", "中国", 0, 0, 0, 0, std::pair{"中国", 0.25}},
      {"a probability that is not a number leaves the continuation", "人", 0, 0, 0, 0, std::pair{"人", 0.2}},
      {"a text outside the lexicon has probability 0", "外", 0, 0, 0, 0, std::pair{"外", 0.3}},
      {"nothing at all is dropped", "无", 0, 0, 0, 0, std::nullopt},
      {"a lexicon word the context does not know", "好", 0, 0, 0, 0, std::nullopt},
      {"a negative continuation is dropped", "负", 0, 0, 0, 0, std::nullopt},
      {"the user's counts against the model's share", "中国", 3, 0.5, 0, 0,
       std::pair{"中国", (2 + (0.25 / 0.5) * kPrior) / (kPrior + 3)}},
      {"without a model total only the user's counts", "外", 3, 0, 0, 0, std::pair{"外", 1 / 3.0}},
      {"the cache mixed with the normalised rest", "中国", 0, 0, 2, 4,
       std::pair{"中国", 0.5 * 0.3 / 2 + (1 - 0.3) * (0.25 / 4)}},
      {"without a normaliser only the cache", "中国", 0, 0, 2, 0,
       std::pair{"中国", 0.5 * 0.3 / 2 + (1 - 0.3) * 0.0}},
      {"a cache without the word takes its share away", "外", 0, 0, 2, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A mass of 0 goes together with an empty table, so a case without user or cache evidence has
    // neither counts nor mass.
    const ZhCandidateMix mix{.lexicon = lexicon,
                             .context = context,
                             .continuations = continuations,
                             .personal = c.personal_mass > 0 ? personal : none,
                             .personal_mass = c.personal_mass,
                             .model_total = c.model_total,
                             .recent = c.recent_mass > 0 ? recent : none,
                             .recent_mass = c.recent_mass,
                             .recent_weight = 0.3,
                             .normaliser = c.normaliser};
    // The comparison is exact to the last bit. The expected expressions therefore keep a fixed
    // order of operations; regrouping one may round differently and fail.
    EXPECT_EQ(zh_predict_candidate_score(c.text, mix), c.expected);
  }
}

TEST(PredictSuccessorFilter, KeepsAllowedWantedPositiveSuccessors) {
  LanguageFolder folder;
  Engine engine = folder.shell("mn_cyrl", {{"a", 1}});
  ASSERT_TRUE(
      engine.load_blocklist(folder.write("b.tsv", "ban\tblock_assoc\nctx after\tblock_assoc\n")).ok());
  // The empty text is listed on purpose: a key equal to the prefix leaves "", which has to be
  // wanted like any other text.
  const TextSet wanted = {"", "ok", "ban", "after", "mine", "pair"};
  // The smallest value above 0. A lower limit at the smallest normal number would wrongly drop it.
  const double tiny = std::numeric_limits<double>::denorm_min();

  struct Case {
    const char* name;
    const char* key;
    double score;
    const char* context;
    Scored expected;
  };
  // The prefix is "pre" throughout, so "preok" leaves "ok". Block entries are matched against that
  // rest and not against the whole key, and a pair entry counts only after its own context.
  const std::vector<Case> cases = {
      {"the rest after the prefix", "preok", 0.5, "x", std::pair{"ok", 0.5}},
      {"a subnormal score is above 0", "preok", tiny, "x", std::pair{"ok", tiny}},
      {"the prefix itself leaves the empty text", "pre", 0.5, "x", std::pair{"", 0.5}},
      {"a key without the prefix", "prok", 0.5, "x", std::nullopt},
      {"an engine block-list text", "preban", 0.5, "x", std::nullopt},
      {"blocked after the context only", "preafter", 0.5, "ctx", std::nullopt},
      {"after another context", "preafter", 0.5, "x", std::pair{"after", 0.5}},
      {"not wanted", "preother", 0.5, "x", std::nullopt},
      {"a zero score", "preok", 0.0, "x", std::nullopt},
      {"a negative score", "preok", -1.0, "x", std::nullopt},
      {"an infinite score", "preok", std::numeric_limits<double>::infinity(), "x", std::nullopt},
      {"a score that is not a number", "preok", kNaN, "x", std::nullopt},
      {"no user model, no user blocks", "premine", 0.5, "x", std::pair{"mine", 0.5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(predict_successor_filter(c.key, c.score, "pre", engine, c.context, wanted), c.expected);
  }

  // The user's blocks; its pair is stored under a lower-case context, which
  // a context typed with capitals meets only when the model folds case.
  const auto path = folder.write("u.tsv", "mine\tblock_word\nctx pair\tblock_assoc\n");
  engine.set_user(*user_model::UserModel::create("mn_cyrl", std::nullopt, path, false, false));
  // The same call passed in the last case of the table, so the attached model alone makes the
  // difference.
  EXPECT_EQ(predict_successor_filter("premine", 0.5, "pre", engine, "x", wanted), std::nullopt);
  EXPECT_EQ(predict_successor_filter("prepair", 0.5, "pre", engine, "ctx", wanted), std::nullopt);
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(predict_successor_filter("prepair", 0.5, "pre", engine, "CTX", wanted), (Scored{{"pair", 0.5}}));
  // Only the last argument differs from the model before; with it CTX is folded to ctx and meets
  // the stored pair.
  engine.set_user(*user_model::UserModel::create("mn_cyrl", std::nullopt, path, false, true));
  EXPECT_EQ(predict_successor_filter("prepair", 0.5, "pre", engine, "CTX", wanted), std::nullopt);
}

// The excluded text matters only when it is the candidate itself: excluding b leaves a in, and an
// empty set holds nothing.
TEST(CompleteSetFilter, HeldAndNotExcluded) {
  const TextSet set = {"a", "b"};
  EXPECT_TRUE(complete_set_filter("a", set, std::nullopt));
  EXPECT_TRUE(complete_set_filter("a", set, "b"));
  EXPECT_FALSE(complete_set_filter("a", set, "a"));
  EXPECT_FALSE(complete_set_filter("c", set, std::nullopt));
  EXPECT_FALSE(complete_set_filter("a", {}, std::nullopt));
}

}  // namespace
}  // namespace ime::engine
