#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>

#include "engine/engine/open_engine.h"
#include "engine/engine/query_fixture.h"
#include "engine/engine/scoring_lexicons.h"

namespace ime::engine {
namespace {

using testing::Context;
using testing::LanguageFolder;
using testing::Rows;
using testing::words_of;
using Words = std::vector<std::string>;

const std::string kSep = "\x1F";
// The personal prior as the engine holds it.
constexpr double kPrior = 7.0 / 3.0;

// Rows in result order from word -> score.
Rows ranked(const std::map<std::string, double>& scores) {
  Rows rows(scores.begin(), scores.end());
  std::sort(rows.begin(), rows.end(), ranks_before<std::string>);
  return rows;
}

void expect_rows(const Rows& actual, const Rows& expected) {
  ASSERT_EQ(words_of(actual), words_of(expected));
  for (std::size_t i = 0; i < actual.size(); ++i) {
    SCOPED_TRACE(actual[i].first);
    EXPECT_DOUBLE_EQ(actual[i].second, expected[i].second);
  }
}

Words sorted_words(const Rows& rows) {
  Words words = words_of(rows);
  std::sort(words.begin(), words.end());
  return words;
}

// A Chinese engine over the count lexicon of the scoring tests: 是 is counted
// 60 times and followed 8 times (中国 7, 好 1); the sentence start is followed
// by 我们 30 and 是 10.
class ZhCountPrediction : public ::testing::Test {
 protected:
  Engine open(const std::string& block = "") {
    Engine engine = Engine::create(folder.lexicon(testing::count_lexicon("zh", false)));
    if (!block.empty()) {
      EXPECT_TRUE(engine.load_blocklist(folder.write("zh_block.tsv", block)).ok());
    }
    return engine;
  }

  user_model::UserModel user(const std::string& block, bool fold_case) {
    const auto path = folder.write("user_block.tsv", block);
    auto model = user_model::UserModel::create("zh", std::nullopt, path, false, fold_case);
    EXPECT_TRUE(model.ok());
    return std::move(model).value();
  }

  // The language model's scores after 是, scaled by 是's share of successors.
  std::map<std::string, double> rescaled_after_shi(const Engine& engine) {
    std::map<std::string, double> scores;
    for (const auto& [word, score] : engine.model_scores(Context{"是"})) scores[word] = score * 8 / 60;
    EXPECT_EQ(scores.size(), 2u);
    return scores;
  }

  LanguageFolder folder;
};

TEST_F(ZhCountPrediction, BaseScoresScaleByTheLastWordsShareOfSuccessors) {
  const Engine engine = open();
  EXPECT_EQ(engine.predict(Context{"是"}, 9), ranked(rescaled_after_shi(engine)));
  // 我们 is counted 40 times and followed 25 times (是 20, 人 5).
  std::map<std::string, double> after_women;
  for (const auto& [word, score] : engine.model_scores(Context{"我们"})) after_women[word] = score * 25 / 40;
  ASSERT_FALSE(after_women.empty());
  EXPECT_EQ(engine.predict(Context{"我们"}, 9), ranked(after_women));
}

// "3" is a word without successor rows, so the words that follow numbers
// (numAssoc) keep score 0; 3月 makes 月 a continuation of 5 / (10 + 5).
TEST_F(ZhCountPrediction, ALastWordWithoutSuccessorsZeroesTheBaseBeforeContinuations) {
  tolv::tools::LexiconSource source;
  source.version = 3;
  source.lang = "zh";
  source.words = {{"3", 10}, {"3月", 5}, {"月", 20}, {"个", 30}, {"天", 10}};
  Engine engine = Engine::create(folder.lexicon(source));
  ASSERT_TRUE(engine.load_num_bigram(folder.write("zh_num_bigram.tsv", "个\t6\n天\t2\n")).ok());
  ASSERT_EQ(engine.model_scores(Context{"3"}).at("个"), 0.4 * 6 / 8) << "the base is not empty";
  EXPECT_EQ(engine.predict(Context{"3"}, 5), (Rows{{"月", 5.0 / 15}, {"个", 0.0}, {"天", 0.0}}));
}

// A successor total above the word's own count leaves the base as it is.
TEST_F(ZhCountPrediction, SuccessorsAboveTheWordsCountKeepTheBase) {
  tolv::tools::LexiconSource source = testing::count_lexicon("zh", false);
  source.words[3] = {"是", 5};
  const Engine engine = Engine::create(folder.lexicon(source));
  std::map<std::string, double> base;
  for (const auto& [word, score] : engine.model_scores(Context{"是"})) base[word] = score;
  EXPECT_EQ(engine.predict(Context{"是"}, 9), ranked(base));
}

TEST_F(ZhCountPrediction, TheFilterFollowsEveryBlockList) {
  tolv::tools::LexiconSource source = testing::count_lexicon("zh", false);
  source.words.push_back({"OK", 3});
  source.bigrams.push_back({std::nullopt, "OK", 2});
  source.bigrams.push_back({"是", "OK", 1});
  struct Case {
    const char* name;
    std::string engine_block;
    std::optional<std::string> user_block;
    bool fold_case;
    Context context;
    Words expected;
  };
  const Case cases[] = {
      {"nothing blocked", "", std::nullopt, false, {}, {"OK", "我们", "是"}},
      {"engine block word, empty context", "是\tblock_word\n", std::nullopt, false, {}, {"OK", "我们"}},
      {"engine blocked pair", "是 中国\tblock_assoc\n", std::nullopt, false, {"是"}, {"OK", "好"}},
      {"user block word, empty context", "", "是\tblock_word\n", false, {}, {"OK", "我们"}},
      {"user block word", "", "中国\tblock_word\n", false, {"是"}, {"OK", "好"}},
      {"user blocked association", "", "是 好\tblock_assoc\n", false, {"是"}, {"OK", "中国"}},
      {"a user association blocks only after its word",
       "",
       "我们 是\tblock_assoc\n",
       false,
       {},
       {"OK", "我们", "是"}},
      {"folded user block word", "", "ok\tblock_word\n", true, {}, {"我们", "是"}},
      {"unfolded user block word", "", "ok\tblock_word\n", false, {}, {"OK", "我们", "是"}},
      {"folded user association", "", "是 ok\tblock_assoc\n", true, {"是"}, {"中国", "好"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LanguageFolder fresh;
    Engine engine = Engine::create(fresh.lexicon(source));
    if (!c.engine_block.empty()) {
      ASSERT_TRUE(engine.load_blocklist(fresh.write("zh_block.tsv", c.engine_block)).ok());
    }
    if (c.user_block) engine.set_user(user(*c.user_block, c.fold_case));
    EXPECT_EQ(sorted_words(engine.predict(c.context, 9)), c.expected);
  }
}

// Pairs after 是: 中国 3 and 人 1 count; 坏 is a block word and adds nothing.
// Every score becomes (c + 7/3 s) / (4 + 7/3).
TEST_F(ZhCountPrediction, PersonalPairsBlendWithThePrior) {
  Engine engine = open("坏\tblock_word\n");
  const std::map<std::string, double> base = rescaled_after_shi(engine);
  FallbackCounts& personal = engine.runtime_mut().personal;
  personal.pairs.set_flat("是" + kSep + "中国", 3);
  personal.pairs.set_flat("是" + kSep + "人", 1);
  personal.pairs.set_flat("是" + kSep + "坏", 5);
  personal.learned = 3;
  personal.total = 9;
  const double d = 4 + kPrior;
  const Rows expected = ranked(
      {{"中国", base.at("中国") * kPrior / d + 3 / d}, {"好", base.at("好") * kPrior / d}, {"人", 1 / d}});
  expect_rows(engine.predict(Context{"是"}, 9), expected);

  // An attached model replaces the fallback counts.
  user_model::UserModel model = user("", false);
  model.fixture_set_pair("是" + kSep + "中国", 3);
  model.fixture_set_pair("是" + kSep + "人", 1);
  model.model_mut().n = 4;
  engine.set_user(model);
  expect_rows(engine.predict(Context{"是"}, 9), expected);
}

// With no learned words the fallback pairs bring no successor in: 人 is no
// candidate, so only 中国's 3 count.
TEST_F(ZhCountPrediction, OnlyPairsOfCandidatesCount) {
  Engine engine = open();
  const std::map<std::string, double> base = rescaled_after_shi(engine);
  FallbackCounts& personal = engine.runtime_mut().personal;
  personal.pairs.set_flat("是" + kSep + "中国", 3);
  personal.pairs.set_flat("是" + kSep + "人", 1);
  const double d = 3 + kPrior;
  expect_rows(engine.predict(Context{"是"}, 9),
              ranked({{"中国", base.at("中国") * kPrior / d + 3 / d}, {"好", base.at("好") * kPrior / d}}));
}

TEST_F(ZhCountPrediction, PersonalBlendNeedsPairsAfterTheLastWord) {
  Engine engine = open();
  const Rows unchanged = ranked(rescaled_after_shi(engine));
  FallbackCounts& personal = engine.runtime_mut().personal;
  personal.pairs.set_flat("我们" + kSep + "人", 2);
  personal.learned = 1;
  personal.total = 2;
  EXPECT_EQ(engine.predict(Context{"是"}, 9), unchanged) << "no pair after 是";

  personal.pairs.set_flat("是" + kSep + "人", 2);
  engine.set_user(user("", false));
  EXPECT_EQ(engine.predict(Context{"是"}, 9), unchanged) << "an attached model with nothing learned";
}

// Sentence start: 我们 0.75, 是 0.25. The cache knows 是 3 times of 3, a
// score of 3 / (3 + 5) against 0 for 我们.
TEST_F(ZhCountPrediction, TheCacheBlendsOnlyWithAPositiveGamma) {
  struct Case {
    const char* name;
    double gamma;
    double total;
    Rows expected;
  };
  const Case cases[] = {
      {"gamma 0", 0.0, 3, {{"我们", 0.75}, {"是", 0.25}}},
      {"empty cache", 0.25, 0, {{"我们", 0.75}, {"是", 0.25}}},
      {"gamma 0.25", 0.25, 3, {{"我们", 0.75 * 0.75}, {"是", 0.75 * 0.25 + 0.25}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine = open();
    engine.set_cache_gamma(c.gamma);
    RecencyCache& cache = engine.runtime_mut().cache;
    cache.words = {{"是", 3}};
    cache.total = c.total;
    expect_rows(engine.predict({}, 5), c.expected);
  }
}

TEST_F(ZhCountPrediction, TheCacheBlendSharesScoresAfterAContext) {
  Engine engine = open();
  const std::map<std::string, double> base = rescaled_after_shi(engine);
  engine.set_cache_gamma(0.5);
  RecencyCache& cache = engine.runtime_mut().cache;
  cache.words = {{"中国", 2}, {"人", 2}};
  cache.pairs = {{"是" + kSep + "中国", 2}};
  cache.total = 4;
  // 中国: twice its pair share 2 / 9 beats its word share; 好: 0.
  const double sum = base.at("中国") + base.at("好");
  expect_rows(engine.predict(Context{"是"}, 9), ranked({{"中国", 0.5 * (base.at("中国") / sum) + 0.5 * 1.0},
                                                        {"好", 0.5 * (base.at("好") / sum)}}));
}

// The source model of the scoring tests, opened from its folder. After 我们
// the model gives 是 0.5 + 0.5 × 60/250 = 0.62 and every other word half its
// unigram share: 我 0.1, 我们 0.08, 中国 0.06, 人 0.05, 中 0.04.
class ZhSourcePrediction : public ::testing::Test {
 protected:
  Engine open(const std::string& block = "") {
    folder.lexicon(testing::probability_lexicon());
    folder.write("zh_translit.tsv", "我们\two'men\n是\tshi\n");
    folder.write("zh_segmentation.tsv", "我们\t40\n是\t60\n中国\t30\n人\t25\n中\t20\n国\t15\n");
    folder.write("zh_block.tsv", block);
    auto opened = open_engine(folder.lexicon_path("zh"), 0);
    EXPECT_TRUE(opened.ok()) << opened.error().message;
    return std::move(opened).value().engine;
  }

  user_model::UserModel user(const std::string& block) {
    auto model = user_model::UserModel::create("zh", std::nullopt, folder.write("user_block.tsv", block),
                                               false, false);
    EXPECT_TRUE(model.ok());
    return std::move(model).value();
  }

  LanguageFolder folder;
};

TEST_F(ZhSourcePrediction, WithoutPersonalEvidenceScoresAreTheModels) {
  const Engine engine = open();
  // The row of 我们 gives 是; the three most probable words give 是, 我, 我们.
  expect_rows(engine.predict(Context{"我们"}, 3), (Rows{{"是", 0.62}, {"我", 0.1}, {"我们", 0.08}}));
  expect_rows(engine.predict(Context{"我们"}, 1), (Rows{{"是", 0.62}}));
  EXPECT_TRUE(engine.predict(Context{"我们"}, 0).empty());
}

// 好 has a unigram value of 0 and nothing else for it: it is dropped.
TEST_F(ZhSourcePrediction, WordsWithoutProbabilityAreDropped) {
  const Engine engine = open();
  const Rows rows = engine.predict(Context{"我们"}, 20);
  EXPECT_EQ(rows.size(), 8u);
  EXPECT_FALSE(testing::has_word(rows, "好"));
}

// With 是 excluded, the three most probable words that remain are 我, 我们
// and 中国; the row of 我们 offers nothing else.
TEST_F(ZhSourcePrediction, ExclusionsNeverComeBack) {
  struct Case {
    const char* name;
    std::string engine_block;
    std::optional<std::string> user_block;
    bool user_rejects;
    bool runtime_rejects;
  };
  const Case cases[] = {
      {"engine block word", "是\tblock_word\n", std::nullopt, false, false},
      {"engine association after the context", "我们 是\tblock_assoc\n", std::nullopt, false, false},
      {"user block list", "", "是\tblock_word\n", false, false},
      {"user model's rejected candidate", "", "", true, false},
      {"runtime's rejected candidate", "", std::nullopt, false, true},
  };
  const Rows expected{{"我", 0.1}, {"我们", 0.08}, {"中国", 0.06}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine = open(c.engine_block);
    if (c.user_block) {
      user_model::UserModel model = user(*c.user_block);
      if (c.user_rejects) model.choice_mut().rejected_candidates.insert("是");
      engine.set_user(model);
    }
    if (c.runtime_rejects) engine.runtime_mut().choice.rejected_candidates.insert("是");
    expect_rows(engine.predict(Context{"我们"}, 3), expected);
  }
}

// 中国 followed 我们 twice: P = {中国: 2}. The block word 我 takes its 0.1 of
// the model's mass, leaving 0.9 to share.
TEST_F(ZhSourcePrediction, PersonalEvidenceBlendsWithThePrior) {
  Engine engine = open("我\tblock_word\n");
  engine.runtime_mut().personal.pairs.set_flat("我们" + kSep + "中国", 2);
  const auto blended = [](double personal, double model) {
    return (personal + kPrior * model / 0.9) / (kPrior + 2);
  };
  expect_rows(engine.predict(Context{"我们"}, 3),
              ranked({{"是", blended(0, 0.62)}, {"我们", blended(0, 0.08)}, {"中国", blended(2, 0.06)}}));
}

// The cache knows 人 3 times of 3: its only recent word, scored 3 / 8.
TEST_F(ZhSourcePrediction, TheCacheMixesWithTheRemainingMass) {
  Engine engine = open("我\tblock_word\n");
  engine.set_cache_gamma(0.5);
  RecencyCache& cache = engine.runtime_mut().cache;
  cache.words = {{"人", 3}};
  cache.total = 3;
  const auto mixed = [](double recent, double model) { return 0.5 * recent + 0.5 * (model / 0.9); };
  expect_rows(engine.predict(Context{"我们"}, 4), ranked({{"是", mixed(0, 0.62)},
                                                          {"我们", mixed(0, 0.08)},
                                                          {"中国", mixed(0, 0.06)},
                                                          {"人", mixed(1, 0.05)}}));
  SCOPED_TRACE("without a gamma the cache adds nothing");
  engine.set_cache_gamma(0);
  expect_rows(engine.predict(Context{"我们"}, 3), (Rows{{"是", 0.62}, {"我们", 0.08}, {"中国", 0.06}}));
}

// After 中 (no row of its own: the model gives unigram shares) the lexicon
// continues with 国 at 30 / (20 + 30), 0.54 above the model's 0.06.
TEST_F(ZhSourcePrediction, ContinuationsRaiseWordsAndAddTheirMass) {
  Engine engine = open();
  expect_rows(engine.predict(Context{"中"}, 2), (Rows{{"国", 0.6}, {"是", 0.24}}));
  {
    SCOPED_TRACE("a rejected continuation");
    Engine rejecting = engine;
    rejecting.runtime_mut().choice.rejected_candidates.insert("国");
    expect_rows(rejecting.predict(Context{"中"}, 2), (Rows{{"是", 0.24}, {"我", 0.2}}));
  }

  engine.runtime_mut().personal.pairs.set_flat("中" + kSep + "人", 1);
  const auto blended = [](double personal, double model) {
    return (personal + kPrior * model / 1.54) / (kPrior + 1);
  };
  expect_rows(engine.predict(Context{"中"}, 3),
              ranked({{"国", blended(0, 0.6)}, {"是", blended(0, 0.24)}, {"人", blended(1, 0.1)}}));
}

TEST_F(ZhSourcePrediction, AFiredTokenGivesNoRows) {
  const Engine engine = open();
  ImeQueryToken token;
  token.cancel();
  EXPECT_FALSE(engine.predict_controlled(Context{"我们"}, 3, &token).ok());
}

}  // namespace
}  // namespace ime::engine
