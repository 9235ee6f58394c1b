#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/engine/engine.h"
#include "engine/engine/open_engine.h"
#include "engine_fixture.h"
#include "scoring_lexicons.h"

namespace ime::engine {
namespace {

using testing::LanguageFolder;
using Golden = std::map<std::string, double>;
using Tokens = std::vector<std::string>;

struct Case {
  const char* name;
  std::vector<std::string> tokens;
  Golden scores;
};

// Bit-exact: every expected value below repeats the engine's order of
// operations.
void expect_scores(const std::unordered_map<std::string, double>& actual, const Golden& expected) {
  const Golden sorted(actual.begin(), actual.end());
  EXPECT_EQ(sorted.size(), expected.size());
  for (const auto& [word, score] : expected) {
    const auto found = sorted.find(word);
    if (found == sorted.end()) {
      ADD_FAILURE() << "missing " << word;
      continue;
    }
    EXPECT_EQ(std::bit_cast<std::uint64_t>(found->second), std::bit_cast<std::uint64_t>(score))
        << word << ": " << found->second << " != " << score;
  }
  for (const auto& [word, score] : sorted) {
    if (!expected.contains(word)) ADD_FAILURE() << "unexpected " << word << " = " << score;
  }
}

class ModelScores : public ::testing::Test {
 protected:
  Engine open(const tolv::tools::LexiconSource& source) { return Engine::create(folder_.lexicon(source)); }

  void run(const Engine& engine, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      expect_scores(engine.model_scores_base(c.tokens), c.scores);
      expect_scores(engine.model_scores(c.tokens), c.scores);
    }
  }

  LanguageFolder folder_;
};

// Lexicon of scoring_lexicons.h: unigram total 250; 我们 40, 是 60, 中国 30,
// 人 25, 好 0.

TEST_F(ModelScores, PlainCountLexicon) {
  const Engine engine = open(testing::count_lexicon("mn_cyrl", false));
  run(engine, {
                  {"no context: the sentence-start bigram row",
                   {},
                   {{"我们", 0.4 * 30 / 40.0}, {"是", 0.4 * 10 / 40.0}}},
                  {"a sentence-start token is the same",
                   {"<s>"},
                   {{"我们", 0.4 * 30 / 40.0}, {"是", 0.4 * 10 / 40.0}}},
                  {"one token: no trigram after the sentence start",
                   {"我们"},
                   {{"是", 0.4 * 20 / 25.0}, {"人", 0.4 * 5 / 25.0}}},
                  {"two tokens: the larger of the bigram and the trigram score",
                   {"我们", "是"},
                   {{"中国", 4 / 6.0}, {"人", 2 / 6.0}, {"好", 0.4 * 1 / 8.0}}},
                  {"an unknown previous word leaves the bigram stage",
                   {"甲", "是"},
                   {{"中国", 0.4 * 7 / 8.0}, {"好", 0.4 * 1 / 8.0}}},
                  {"an unknown last word scores nothing", {"是", "甲"}, {}},
                  {"a known word without a bigram context scores nothing", {"人"}, {}},
              });
}

TEST_F(ModelScores, DiscountedCountLexicon) {
  // A trigram context whose last word has no bigram context backs off to
  // the gated unigram value.
  tolv::tools::LexiconSource source = testing::count_lexicon("mn_cyrl", true);
  source.trigrams.push_back({"中国", "人", "好", 3});
  const Engine engine = open(source);
  const format::Lexicon& lexicon = engine.assets().lexicon;
  // Continuation counts: the bigram contexts a word follows, 7 in all.
  ASSERT_EQ(lexicon.cont_total(), 7u);
  const auto pc = [](double follows) { return follows / 7.0; };
  const auto bigram = [](double count, double r, double n, double lower) {
    return std::max(count - 1.5, 0.0) / r + (n * 1.5 / r) * lower;
  };
  const auto trigram = [](double count, double r, double n, double lower) {
    return std::max(count - 0.5, 0.0) / r + (n * 0.5 / r) * lower;
  };
  const double china_after_is = bigram(7, 8, 2, pc(1));
  const double person_after_is = bigram(0, 8, 2, pc(2));
  const double good_uni = std::max(0.1 * (0.0 / 250.0), pc(1));
  run(engine,
      {
          {"no context", {}, {{"我们", bigram(30, 40, 2, pc(1))}, {"是", bigram(10, 40, 2, pc(2))}}},
          {"two tokens",
           {"我们", "是"},
           {{"中国", std::max(china_after_is, trigram(4, 6, 2, china_after_is))},
            {"人", trigram(2, 6, 2, person_after_is)},
            {"好", bigram(1, 8, 2, pc(1))}}},
          {"a last word without a bigram context", {"中国", "人"}, {{"好", trigram(3, 3, 1, good_uni)}}},
      });
}

TEST_F(ModelScores, ChineseCountLexiconReadsTheOwnedContext) {
  const Engine engine = open(testing::count_lexicon("zh", false));
  // Plain rows back off: a row's own term, count / total.
  run(engine, {
                  {"no context", {}, {{"我们", 0.4 * (30 / 40.0 * 1.0)}, {"是", 0.4 * (10 / 40.0 * 1.0)}}},
                  {"two tokens",
                   {"我们", "是"},
                   {{"中国", 4 / 6.0 * 1.0}, {"人", 2 / 6.0 * 1.0}, {"好", 0.4 * (1 / 8.0 * 1.0)}}},
              });
}

TEST_F(ModelScores, DiscountedChineseCountLexiconInterpolates) {
  const Engine engine = open(testing::count_lexicon("zh", true));
  const auto share = [](double count) { return count / 250.0; };
  // The row of 是: 中国 7, 好 1 (below the discount), total 8; 好 has no
  // unigram count either, so its score is 0 and it is not stored.
  const double lambda = std::min(std::max(1.0 - (5.5 + 0.0) / 8.0, 0.0), 1.0);
  const auto lower = [&](double count, double x) {
    return x * lambda + std::max(count - 1.5, 0.0) / 8.0 * 1.0;
  };
  // The row of (我们, 是): 中国 4, 人 2, total 6, none below the discount 0.5.
  const double tri_lambda = std::min(std::max(1.0 - (6.0 - 2 * 0.5) / 6.0, 0.0), 1.0);
  const auto higher = [&](double count, double x) {
    return x * tri_lambda + std::max(count - 0.5, 0.0) / 6.0 * 1.0;
  };
  run(engine, {
                  {"two tokens",
                   {"我们", "是"},
                   {{"中国", std::max(0.4 * lower(7, share(30)), higher(4, lower(7, share(30))))},
                    {"人", higher(2, lower(0, share(25)))}}},
              });
}

TEST_F(ModelScores, ProbabilityLexicon) {
  const Engine engine = open(testing::probability_lexicon());
  const auto share = [](double count) { return count / 250.0; };
  const double start_lambda = 1.0 - 400'000'000.0 / 1e9;
  const auto start = [&](double x, double value) {
    return x * (0.5 * start_lambda + (1.0 - 0.5)) + value / 1e9 * 0.5;
  };
  const double china = (share(30) * (1.0 - 0.2) + 0.2) * (1.0 - 0.6) + 0.6;
  run(engine, {
                  {"no context: the sentence-start row at half weight",
                   {},
                   {{"我们", start(share(40), 300'000'000)}, {"是", start(share(60), 100'000'000)}}},
                  {"two tokens: lower and higher row words", {"我们", "是"}, {{"中国", china}}},
                  {"one token", {"中国"}, {{"人", share(25) * (1.0 - 0.4) + 0.4}}},
                  {"an unknown last word has no rows", {"甲"}, {}},
              });
}

// A lexicon whose unigram total is 0: the gated unigram value is not a
// number, and a score built on it is dropped rather than stored.
TEST_F(ModelScores, NoScoreIsNotANumber) {
  tolv::tools::LexiconSource source = testing::count_lexicon("mn_cyrl", true);
  for (auto& word : source.words) word.value = 0;
  source.trigrams.push_back({"中国", "人", "好", 3});
  const Engine engine = open(source);
  ASSERT_TRUE(std::isnan(engine.p_uni_gated(*engine.assets().lexicon.word_id("好"), false)));
  EXPECT_TRUE(engine.model_scores(Tokens{"中国", "人"}).empty());
  for (const auto& [word, score] : engine.model_scores(Tokens{"我们", "是"}))
    EXPECT_FALSE(std::isnan(score)) << word;
}

// The fall-backs over both kinds of lexicon: a number word "3" with a row,
// the words seen after numbers, two suffixes and the successors of stems.
class ModelScoreFallBacks : public ModelScores, public ::testing::WithParamInterface<std::uint32_t> {
 protected:
  Engine open_with_tables() {
    const bool probability = GetParam() == 5;
    tolv::tools::LexiconSource source =
        probability ? testing::probability_lexicon() : testing::count_lexicon("mn_cyrl", false);
    source.words.push_back({"3", 5});
    source.bigrams.push_back({"3", "是", probability ? 900'000'000u : 1u});
    Engine engine = open(source);
    EXPECT_TRUE(engine.load_num_bigram(folder_.write("num.tsv", "是\t3\n人\t1\n")).ok());
    // In list order: 好吧 (20) before 吧 (10).
    EXPECT_TRUE(
        engine.load_suffix_table(folder_.write("suffix.tsv", "吧\t-\tback\t-\t10\n好吧\t-\tback\t-\t20\n"))
            .ok());
    EXPECT_TRUE(engine
                    .load_stem_bigram(folder_.write("stem.tsv",
                                                    "好好\t是\t3\n好好\t人\t1\n好好\t是\t2\n"
                                                    "我好\t人\t0\n我好好\t中国\t2\n"))
                    .ok());
    return engine;
  }
};

TEST_P(ModelScoreFallBacks, NumbersRaiseTheWordsSeenAfterNumbers) {
  Engine engine = open_with_tables();
  const bool probability = GetParam() == 5;
  // Unigram total 255 with "3".
  const double is_after_three = probability ? 60 / 255.0 * (1.0 - 0.9) + 0.9 : 0.4 * 1 / 1.0;
  expect_scores(engine.model_scores(Tokens{"3"}), {{"是", is_after_three}, {"人", 0.4 * 1 / 4.0}});
  expect_scores(engine.model_scores(Tokens{"我们", "12:30"}), {{"是", 0.4 * 3 / 4.0}, {"人", 0.4 * 1 / 4.0}});
  engine.set_recall_flags(engine.recall_flags() & ~0x100u);
  expect_scores(engine.model_scores(Tokens{"我们", "12:30"}), {});
}

TEST_P(ModelScoreFallBacks, ANumberTableCountOfZeroStoresZero) {
  Engine engine = open_with_tables();
  ASSERT_TRUE(engine.load_num_bigram(folder_.write("zero.tsv", "好\t0\n")).ok());
  expect_scores(engine.model_scores(Tokens{"12"}),
                {{"是", 0.4 * 3 / 4.0}, {"人", 0.4 * 1 / 4.0}, {"好", 0.0}});
}

TEST_P(ModelScoreFallBacks, AStemWithABigramContextScoresAsTheLastWord) {
  const Engine engine = open_with_tables();
  const bool probability = GetParam() == 5;
  // Unigram total 255; the row of 我们 holds 是 and, in the count lexicon, 人.
  const Golden expected = probability
                              ? Golden{{"是", 0.4 * (60 / 255.0 * (1.0 - 0.5) + 0.5)}}
                              : Golden{{"是", 0.4 * (0.4 * 20 / 25.0)}, {"人", 0.4 * (0.4 * 5 / 25.0)}};
  expect_scores(engine.model_scores(Tokens{"是", "我们吧"}), expected);
  expect_scores(engine.model_scores_base(Tokens{"是", "我们吧"}), {});
}

TEST_P(ModelScoreFallBacks, AStemOutsideTheLexiconTakesItsSuccessors) {
  Engine engine = open_with_tables();
  const auto successor = [](double count, double total) { return 0.4 * count / total * 0.4 * 0.6; };
  // 好吧 would leave a stem of one character; 吧 leaves 好好, whose counts add
  // up to 6 and whose repeated successor keeps its larger score.
  expect_scores(engine.model_scores(Tokens{"好好吧"}), {{"是", successor(3, 6)}, {"人", successor(1, 6)}});
  // 好吧 leaves 我好, whose counts add up to 0, so 吧 is tried next.
  expect_scores(engine.model_scores(Tokens{"我好好吧"}), {{"中国", successor(2, 2)}});
  expect_scores(engine.model_scores(Tokens{"好好呢"}), {});
  engine.set_recall_flags(engine.recall_flags() & ~0x4u);
  expect_scores(engine.model_scores(Tokens{"好好吧"}), {});
}

// The stem successors answer alike from the table and from the core cache.
TEST(ModelScoreStems, SuccessorsFromTheCacheFile) {
  LanguageFolder folder;
  folder.lexicon(testing::count_lexicon("mn_cyrl", false));
  folder.write("mn_cyrl_suffix_table.tsv", "吧\t-\tback\t-\t10\n");
  folder.write("mn_cyrl_stem_bigram.tsv", "好好\t是\t3\n好好\t人\t1\n");
  const auto cold = open_engine(folder.lexicon_path("mn_cyrl"), kOpenWriteCaches);
  ASSERT_TRUE(cold.ok());
  const auto warm = open_engine(folder.lexicon_path("mn_cyrl"), 0);
  ASSERT_TRUE(warm.ok());
  ASSERT_TRUE(warm->engine.assets().side.stem_bigram.is_mapped());
  const Golden expected = {{"是", 0.4 * 3 / 4.0 * 0.4 * 0.6}, {"人", 0.4 * 1 / 4.0 * 0.4 * 0.6}};
  expect_scores(cold->engine.model_scores(Tokens{"好好吧"}), expected);
  expect_scores(warm->engine.model_scores(Tokens{"好好吧"}), expected);
}

INSTANTIATE_TEST_SUITE_P(Versions, ModelScoreFallBacks, ::testing::Values(3u, 5u),
                         [](const auto& info) { return "Version" + std::to_string(info.param); });

}  // namespace
}  // namespace ime::engine
