/*
 * Exercises how an engine cuts Chinese context text into lexicon words, and the prior it gives to
 * a particular split. A count lexicon splits by its own word counts, while a probability lexicon
 * refuses to split until a separate table of counts has been loaded. The engines are built from
 * files written into a per-test folder, and the helpers turn a failed query into a test failure
 * plus a harmless return value. Tests that change an engine do so in steps, so the order of lines
 * within them matters.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/engine/engine.h"
#include "engine/engine/engine_fixture.h"
#include "engine/engine/open_engine.h"
#include "engine/engine/scoring_lexicons.h"

namespace ime::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::LanguageFolder;

using Tokens = std::vector<std::string>;

// The words of the scoring lexicons with the counts of a training text that
// prefers 中国人 whole, which the lexicon itself does not list.
constexpr const char* kTable = "我们\t40\n是\t60\n中国\t30\n人\t25\n中\t20\n国\t15\n";

// A failed query is recorded as a test failure and yields an empty list, so the caller's own
// comparison still runs instead of reading a missing value.
Tokens tokens_of(const Engine& engine, const Tokens& context) {
  auto tokens = engine.zh_context_tokens_controlled(context, nullptr);
  EXPECT_TRUE(tokens.ok()) << (tokens.ok() ? "" : tokens.error().message);
  return tokens.ok() ? *tokens : Tokens{};
}

// Outside Chinese the context comes back untouched: 我们是 is not cut although both of its words are
// in the lexicon, and the empty token is kept.
TEST(ZhContextTokens, OtherLanguagesKeepTheirTokens) {
  LanguageFolder folder;
  const Engine engine = folder.shell("latin", {{"我们", 1}, {"是", 1}});
  EXPECT_THAT(tokens_of(engine, {"我们是", "", "hello"}), ElementsAre("我们是", "", "hello"));
}

// The folder is declared before the engine because the engine's initializer writes its lexicon
// through it. Each test gets a fresh pair, so changes to the runtime or the user model do not leak
// into the next test.
class CountLexiconTokens : public ::testing::Test {
 protected:
  LanguageFolder folder;
  Engine engine = Engine::create(folder.lexicon(testing::count_lexicon("zh", false)));
};

TEST_F(CountLexiconTokens, SplitChineseRunsByUnigramShares) {
  struct Case {
    const char* name;
    Tokens context;
    Tokens tokens;
  };
  // Neighbouring Chinese tokens are joined before they are split, so 我们是中 followed by 国人 still
  // yields 中国 across the token border. Latin letters and digits end a Chinese run, as in ab1中国.
  const Case cases[] = {
      {"a sentence", {"我们是中国人"}, {"我们", "是", "中国", "人"}},
      {"a run across tokens", {"我们是中", "国人"}, {"我们", "是", "中国", "人"}},
      {"a lexicon word stays whole", {"我们"}, {"我们"}},
      {"Latin letters and digits stay whole", {"ab1中国", "7"}, {"ab1", "中国", "7"}},
      {"characters no word holds stay single", {"他她它"}, {"他", "她", "它"}},
      {"a word of count 0 is still a piece", {"好中国"}, {"好", "中国"}},
      {"no context", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THAT(tokens_of(engine, c.context), ElementsAreArray(c.tokens));
  }
}

// The same text is split again after each change, so each step must leave only one possible cause
// for the result.
TEST_F(CountLexiconTokens, WordsTheUserTypedStayWhole) {
  EXPECT_THAT(tokens_of(engine, {"中国人"}), ElementsAre("中国", "人"));

  engine.runtime_mut().cache.words["中国人"] = 1.0;
  EXPECT_THAT(tokens_of(engine, {"中国人"}), ElementsAre("中国", "人"))
      << "the cache counts only with a gamma";
  engine.set_cache_gamma(0.15);
  EXPECT_THAT(tokens_of(engine, {"中国人"}), ElementsAre("中国人"));
  // With the gamma back at zero the cached word has no effect, so the personal count set next is
  // the only thing that can keep 中国人 whole.
  engine.set_cache_gamma(0.0);

  engine.runtime_mut().personal.words["中国人"] = 1.0;
  EXPECT_THAT(tokens_of(engine, {"中国人"}), ElementsAre("中国人"));

  // An attached model stands in for the runtime's counts.
  auto model = user_model::UserModel::create("zh", std::nullopt, std::nullopt, false, false);
  ASSERT_TRUE(model.ok());
  // The runtime's personal count for 中国人 is still set here. The split returns because the newly
  // attached model has learned nothing yet.
  engine.set_user(*model);
  EXPECT_THAT(tokens_of(engine, {"中国人"}), ElementsAre("中国", "人"));
  engine.user_mut()->learn({"中国人"}, 1.0);
  EXPECT_THAT(tokens_of(engine, {"中国人"}), ElementsAre("中国人"));
}

TEST(ZhContextTokensCounts, PiecesScoreTheirShareAndKeepTheLongerOnATie) {
  LanguageFolder folder;
  tolv::tools::LexiconSource source;
  source.lang = "zh";
  // 中|国人 and 中国|人 add the same two logarithms; 一二三四五六七八九 is one
  // character longer than a piece may be.
  source.words = {{"中", 2}, {"人", 2}, {"中国", 3}, {"国人", 3}, {"一二三四五六七八九", 100},
                  {"一", 1}, {"九", 1}, {"未来", 0}, {"未", 1},   {"来", 1}};
  const Engine engine = Engine::create(folder.lexicon(source));
  // The counts add up to 114, so both splits score ln(2/114) + ln(3/114), about -7.68. The tie
  // goes to the split whose last piece is longer.
  EXPECT_THAT(tokens_of(engine, {"中国人"}), ElementsAre("中", "国人"));
  // Inside a ten-character run the nine-character word cannot be a piece, however high its count,
  // so the run falls into single characters. 十 is not in the source at all and still comes out as
  // a piece.
  EXPECT_THAT(tokens_of(engine, {"一二三四五六七八九十"}),
              ElementsAre("一", "二", "三", "四", "五", "六", "七", "八", "九", "十"));
  EXPECT_THAT(tokens_of(engine, {"一二三四五六七八九"}), ElementsAre("一二三四五六七八九"))
      << "a lexicon word stays whole at any length";
  // 未来 counts 0 and scores ln 1e-12, below 未 and 来 at ln(1 / 114) each;
  // had it scored as a count of 1 it would have won.
  EXPECT_THAT(tokens_of(engine, {"未来人"}), ElementsAre("未", "来", "人"));
}

// The engine starts without a segmentation table, so a test that needs one must load it before its
// first query.
class ProbabilityLexiconTokens : public ::testing::Test {
 protected:
  LanguageFolder folder;
  Engine engine = Engine::create(folder.lexicon(testing::probability_lexicon()));
};

TEST_F(ProbabilityLexiconTokens, SplitAsTheTrainingTextWas) {
  // Even a word the lexicon lists is an error without the table. The query is called directly
  // because tokens_of would count the expected error as a test failure.
  const auto missing = engine.zh_context_tokens_controlled(Tokens{"我们"}, nullptr);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message, "source model requires its training segmentation asset");

  ASSERT_TRUE(
      engine.load_zh_segmentation(folder.write("zh_segmentation.tsv", "我们\t40\n是\t60\n中国\t30\n人\t25\n"))
          .ok());
  // The table lists neither 中 nor 国 alone, yet 中国 is found across the two tokens. In the next
  // check 他 and 们 are absent from the table and stay single.
  EXPECT_THAT(tokens_of(engine, {"我们是中", "国人", "ok"}), ElementsAre("我们", "是", "中国", "人", "ok"));
  EXPECT_THAT(tokens_of(engine, {"他们"}), ElementsAre("他", "们"));
}

// The prior of a split, failing the test when it fails.
double prior_of(const Engine& engine, const Tokens& words) {
  auto value = engine.zh_training_segmentation_prior_controlled(words, nullptr);
  EXPECT_TRUE(value.ok());
  // NaN equals no number, so the caller's equality check fails too, whereas 0.0 would satisfy
  // several of them.
  return value.ok() ? *value : NAN;
}

TEST(ZhSegmentationPrior, IsTheTablesGapUnderSentenceStartRowsAlone) {
  LanguageFolder folder;
  tolv::tools::LexiconSource source = testing::probability_lexicon();
  // Dropping the bigrams that have a context, and the trigrams, leaves the lexicon without word
  // pairs. With pairs present the prior would be zero.
  std::erase_if(source.bigrams, [](const auto& row) { return row.context.has_value(); });
  source.trigrams.clear();
  Engine engine = Engine::create(folder.lexicon(source));
  EXPECT_FALSE(engine.zh_has_word_pairs());
  EXPECT_EQ(prior_of(engine, {"中", "国"}), 0.0) << "no table";
  ASSERT_TRUE(engine.load_zh_segmentation(folder.write("zh_segmentation.tsv", kTable)).ok());
  // 190 is the sum of the table's counts: 40 + 60 + 30 + 25 + 20 + 15.
  const double log_total = std::log(190.0);
  // The comparisons below are exact, so the logarithms are subtracted and added one word at a time
  // instead of being simplified. The gap is ln(20/190) + ln(15/190) - ln(30/190), about -2.94.
  const double split = 0.0 + (std::log(20.0) - log_total) + (std::log(15.0) - log_total);
  const double whole = 0.0 + (std::log(30.0) - log_total);
  EXPECT_EQ(prior_of(engine, {"中", "国"}), split - whole);
  // 中国 is already the table's best split of this text, so there is no gap.
  EXPECT_EQ(prior_of(engine, {"中国"}), 0.0);
  EXPECT_EQ(prior_of(engine, {}), 0.0);
}

// The split that costs about -2.94 without word pairs costs nothing here, with the same table
// loaded.
TEST_F(ProbabilityLexiconTokens, PriorIsZeroUnderWordPairs) {
  ASSERT_TRUE(engine.zh_has_word_pairs());
  ASSERT_TRUE(engine.load_zh_segmentation(folder.write("zh_segmentation.tsv", kTable)).ok());
  EXPECT_EQ(prior_of(engine, {"中", "国"}), 0.0);
}

TEST_F(ProbabilityLexiconTokens, CancelledQueriesFail) {
  // Loaded first so that a missing table cannot be the reason the queries fail.
  ASSERT_TRUE(engine.load_zh_segmentation(folder.write("zh_segmentation.tsv", kTable)).ok());
  ImeQueryToken token;
  token.cancel();
  const auto tokens = engine.zh_context_tokens_controlled(Tokens{"我们"}, &token);
  ASSERT_FALSE(tokens.ok());
  EXPECT_EQ(tokens.error().message, "cancelled");
  const auto prior = engine.zh_training_segmentation_prior_controlled(Tokens{"我们"}, &token);
  ASSERT_FALSE(prior.ok());
  EXPECT_EQ(prior.error().message, "cancelled");
}

TEST_F(ProbabilityLexiconTokens, LoadingRefusesBadFilesAndSharedAssets) {
  const auto missing = folder.path("zh_segmentation.tsv");
  const auto absent = engine.load_zh_segmentation(missing);
  ASSERT_FALSE(absent.ok());
  EXPECT_EQ(absent.error().message,
            "required Chinese segmentation asset is missing or unreadable: " + missing.string());

  // The first row is valid and the second names a word the lexicon lacks. Rows are counted from 1
  // in the message.
  const auto bad = folder.write("bad.tsv", "我们\t40\n他\t1\n");
  const auto refused = engine.load_zh_segmentation(bad);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, bad.string() + ": segmentation word absent from vocabulary at row 2");
  const auto latin1 = folder.write("latin1.tsv", "\xCE\xD2\t1\n");
  EXPECT_EQ(engine.load_zh_segmentation(latin1).error().message,
            latin1.string() + ": segmentation row 1 is not UTF-8 text");
  // None of the refused files leaves a table behind, not even the one whose first row was good.
  EXPECT_FALSE(engine.assets().segmentation.has_value());

  ASSERT_TRUE(engine.load_zh_segmentation(folder.write("zh_segmentation.tsv", kTable)).ok());
  // The copy shares its assets with the original, and while it lives a new table is refused. The
  // count of 40 checked below, not 1, shows that the refused file changed nothing.
  const Engine sharing = engine;
  const auto shared = engine.load_zh_segmentation(folder.write("other.tsv", "我们\t1\n"));
  ASSERT_FALSE(shared.ok());
  EXPECT_EQ(shared.error().message, kAssetsShared);
  EXPECT_EQ(engine.assets().segmentation->count(engine.assets().lexicon, "我们"), 40u) << "the table stays";
}

// The path names a file that was never written, so success shows that these engines do not need
// it.
TEST(ZhSegmentationLoad, CountLexiconsAndOtherLanguagesReadNoTable) {
  LanguageFolder folder;
  Engine zh = Engine::create(folder.lexicon(testing::count_lexicon("zh", false)));
  EXPECT_TRUE(zh.load_zh_segmentation(folder.path("absent.tsv")).ok());
  EXPECT_FALSE(zh.assets().segmentation.has_value());
  Engine latin = folder.shell("latin", {{"a", 1}});
  EXPECT_TRUE(latin.load_zh_segmentation(folder.path("absent.tsv")).ok());
}

TEST(ZhSegmentationOpen, AProbabilityLexiconOpensOnlyWithItsTable) {
  LanguageFolder folder;
  folder.lexicon(testing::probability_lexicon());
  folder.write("zh_translit.tsv", "我们\two'men\n是\tshi\n");
  // The transliteration file is already in place, so the segmentation table is the one thing
  // lacking. Writing it beside the lexicon lets the same call succeed.
  const auto missing = open_engine(folder.lexicon_path("zh"), 0);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message, "required Chinese segmentation asset is missing or unreadable: " +
                                         folder.path("zh_segmentation.tsv").string());

  folder.write("zh_segmentation.tsv", kTable);
  auto opened = open_engine(folder.lexicon_path("zh"), 0);
  ASSERT_TRUE(opened.ok()) << opened.error().message;
  EXPECT_THAT(tokens_of(opened->engine, {"我们是中国人"}), ElementsAre("我们", "是", "中国", "人"));
}

}  // namespace
}  // namespace ime::engine
