#include <gtest/gtest.h>

#include <algorithm>

#include "engine/engine/query_fixture.h"
#include "engine/engine/scoring_lexicons.h"

namespace ime::engine {
namespace {

using testing::Context;
using testing::QueryFolder;
using testing::Rows;
using testing::words_of;
using Words = std::vector<std::string>;

const std::string kSep = "\x1F";

tolv::tools::LexiconSource sentence_start_lexicon(bool discounts) {
  tolv::tools::LexiconSource source;
  source.words = {{"the", 30}, {"a", 10}, {"cat", 5}};
  source.bigrams = {{std::nullopt, "the", 30}, {std::nullopt, "a", 10}, {"the", "cat", 4}};
  if (discounts) source.kneser_ney = tolv::tools::KneserNey{1.5, 0.5};
  return source;
}

TEST(Prediction, AnEmptyContextTakesTheSentenceStartRow) {
  QueryFolder folder{"latin"};
  const Engine plain = folder.open(sentence_start_lexicon(false));
  EXPECT_EQ(plain.predict({}, 5), (Rows{{"the", 30.0 / 40}, {"a", 10.0 / 40}}));
  EXPECT_TRUE(plain.predict({}, 0).empty());
}

TEST(Prediction, DiscountedSentenceStartRowsUseContinuationCounts) {
  QueryFolder folder{"latin"};
  const Engine engine = folder.open(sentence_start_lexicon(true));
  const format::Lexicon& lexicon = engine.assets().lexicon;
  const auto continuation = [&](const char* word) {
    return static_cast<double>(lexicon.cont_uni(*lexicon.word_id(word))) /
           static_cast<double>(lexicon.cont_total());
  };
  // Retained mass 40 over two successors, discount 1.5.
  const auto score = [&](double count, const char* word) {
    return std::max(count - 1.5, 0.0) / 40 + (1.5 * 2 / 40) * continuation(word);
  };
  EXPECT_EQ(engine.predict({}, 5), (Rows{{"the", score(30, "the")}, {"a", score(10, "a")}}));
}

TEST(Prediction, WithoutASentenceStartRowAnEmptyContextPredictsNothing) {
  QueryFolder folder{"latin", {{"the", 30}, {"a", 10}}};
  EXPECT_TRUE(folder.open().predict({}, 5).empty()) << "the fallback list serves only a context";
}

TEST(Prediction, NumbersAndLettersBeforeTheCursorOfferRawSuffixes) {
  QueryFolder folder{"latin", {{"kg", 10}, {"km", 5}, {"the", 85}}};
  folder.tables["_suffix_raw.tsv"] = "kg\t40\nkm\t20\n";
  const Engine engine = folder.open();
  const Rows numbers{{"kg", 40.0 / 100}, {"km", 20.0 / 100}};
  EXPECT_EQ(engine.predict(Context{"12.5"}, 5), numbers);
  EXPECT_EQ(engine.predict(Context{"3kg"}, 5), numbers);
  EXPECT_EQ(engine.predict(Context{"<s>"}, 5),
            (Rows{{"the", 85 * 1e-9 / 100}, {"kg", 10 * 1e-9 / 100}, {"km", 5 * 1e-9 / 100}}))
      << "the sentence start is no number: the fallback list answers";
}

TEST(Prediction, TheFallbackListSkipsTheLastWordAndBlockWords) {
  QueryFolder folder{"latin", {{"the", 85}, {"of", 50}, {"bad", 40}, {"a", 5}}};
  folder.tables["_block.tsv"] = "bad\tblock_word\n";
  const Engine engine = folder.open();
  EXPECT_EQ(engine.predict(Context{"of"}, 5), (Rows{{"the", 85 * 1e-9 / 180}, {"a", 5 * 1e-9 / 180}}));
}

class MongolianSuffixPrediction : public ::testing::Test {
 protected:
  void SetUp() override {
    QueryFolder folder{"mvf", {{ere, 10}, {de, 6}, {re, 3}, {da, 4}, {"\u182D\u1820", 5}}};
    folder.tables["_translit.tsv"] = ere + "\tere\n";
    engine = std::make_unique<Engine>(folder.open());
  }

  const std::string ere = "\u1821\u1837\u1821";  // ends in a vowel, feminine
  const std::string de = "\u202F\u1833\u1821";
  const std::string re = "\u202F\u1837\u1821";
  const std::string da = "\u202F\u1833\u1820";
  std::unique_ptr<Engine> engine;
};

TEST_F(MongolianSuffixPrediction, AWordTakesTheSuffixesOfItsHarmonyAndEnding) {
  EXPECT_EQ(engine->predict(Context{ere}, 5), (Rows{{de, (6.0 / 9) * 0.1}, {re, (3.0 / 9) * 0.1}}));
}

TEST_F(MongolianSuffixPrediction, ASuffixChainsOnButNeverRepeatsItself) {
  EXPECT_EQ(engine->predict(Context{ere, de}, 5), (Rows{{re, (3.0 / 9) * 0.05}}));
  const Rows after_three = engine->predict(Context{ere, de, re, de}, 5);
  EXPECT_FALSE(after_three.empty());
  for (const auto& [word, score] : after_three) EXPECT_FALSE(word.starts_with("\u202F")) << word;
}

class PhraseAssociation : public ::testing::Test {
 protected:
  // The engine keeps its lexicon mapped after the folder is gone.
  static Engine open(bool whitelist) {
    QueryFolder folder{"latin",
                       {{"new", 100}, {"york", 50}, {"city", 30}, {"times", 20}},
                       {{"new york", 40}, {"new york city", 10}, {"new times", 5}}};
    if (whitelist) folder.tables["_phrase_wl.tsv"] = "new york\n";
    return folder.open();
  }
};

TEST_F(PhraseAssociation, AWhitelistedPhraseNeedsTwoWordsAfterASingleToken) {
  EXPECT_EQ(open(true).predict(Context{"new"}, 5), (Rows{{"york", (40.0 / 100 + 0.4) * 0.4}}));
}

TEST_F(PhraseAssociation, GeneralModeNeedsThreeWords) {
  EXPECT_EQ(open(false).predict(Context{"new"}, 5), (Rows{{"york city", 0.4 * 10 / 100}}));
  EXPECT_EQ(open(true).predict(Context{"old", "new"}, 5), (Rows{{"york city", 0.4 * 10 / 100}}))
      << "a longer context is no whitelist window";
}

TEST(Prediction, GeneralPhraseModeChangesAtMostSixScores) {
  QueryFolder folder{"latin", {{"a", 10}}};
  for (int i = 0; i < 8; ++i) {
    const std::string b = "b" + std::to_string(i);
    folder.words.push_back({b, 1});
    folder.words.push_back({"c" + std::to_string(i), 1});
    folder.phrases.push_back({"a " + b + " c" + std::to_string(i), static_cast<std::uint32_t>(i + 1)});
  }
  const Engine engine = folder.open();
  EXPECT_EQ(engine.predict(Context{"a"}, 20).size(), 6u);
}

TEST(Prediction, BlockedPairsNeverFollowTheLastWord) {
  QueryFolder folder{"latin", {{"new", 100}, {"york", 50}, {"city", 30}}, {{"new york city", 10}}};
  folder.tables["_block.tsv"] = "new york\tblock_assoc\n";
  Engine engine = folder.open();
  FallbackCounts& personal = engine.runtime_mut().personal;
  personal.words = {{"york", 1}, {"city", 1}};
  personal.pairs.set_flat("new" + kSep + "york", 3);
  personal.pairs.set_flat("new" + kSep + "city", 1);
  personal.learned = 2;
  personal.total = 2;
  engine.set_cache_gamma(0.5);
  RecencyCache& cache = engine.runtime_mut().cache;
  cache.words = {{"york", 1}};
  cache.pairs = {{"new" + kSep + "york", 1}};
  cache.total = 1;
  EXPECT_EQ(words_of(engine.predict(Context{"new"}, 5)), Words{"city"});
}

TEST(Prediction, PersonalAndCacheSuccessorsEnterAtZeroAndTakeTheBlend) {
  QueryFolder folder{"latin", {{"new", 100}, {"york", 50}, {"city", 30}}};
  folder.tables["_block.tsv"] = "jersey\tblock_word\n";
  Engine engine = folder.open();
  FallbackCounts& personal = engine.runtime_mut().personal;
  personal.words = {{"york", 2}, {"jersey", 1}};
  personal.pairs.set_flat("new" + kSep + "york", 2);
  personal.pairs.set_flat("new" + kSep + "jersey", 1);
  personal.learned = 3;
  personal.total = 3;
  const Rows rows = engine.predict(Context{"new"}, 5);
  ASSERT_EQ(words_of(rows), Words{"york"});
  EXPECT_EQ(rows[0].second,
            (1 - 0.3 - 0.0) * 0 + 0.3 * engine.user_score("york", std::vector<std::string>{"new"}));
}

TEST(Prediction, AnAttachedModelFoldingCaseFindsItsPairsFromACapitalisedWord) {
  QueryFolder folder{"latin", {{"new", 100}, {"york", 50}}};
  Engine engine = folder.open();
  auto model = user_model::UserModel::create("latin", std::nullopt, std::nullopt, false, true);
  ASSERT_TRUE(model.ok());
  model->learn_incremental({"york"}, {"new"}, 1.0);
  engine.set_user(std::move(model).value());
  EXPECT_EQ(words_of(engine.predict(Context{"New"}, 5)), Words{"york"});
}

TEST(Prediction, EqualScoresComeInByteOrder) {
  QueryFolder folder{"latin", {{"b", 10}, {"a", 10}, {"c", 10}, {"x", 1}}};
  const Engine engine = folder.open();
  EXPECT_EQ(words_of(engine.predict(Context{"x"}, 2)), (Words{"a", "b"}));
}

TEST(Prediction, AChineseContextIsCutIntoLexiconWords) {
  testing::LanguageFolder folder;
  const Engine engine = Engine::create(folder.lexicon(testing::count_lexicon("zh", false)));
  const Rows after_words = engine.predict(Context{"我们", "是"}, 5);
  ASSERT_FALSE(after_words.empty());
  EXPECT_EQ(engine.predict(Context{"我们是"}, 5), after_words);
}

TEST(Prediction, AFiredTokenGivesNoRows) {
  QueryFolder folder{"latin"};
  const Engine engine = folder.open(sentence_start_lexicon(false));
  ImeQueryToken token;
  token.cancel();
  EXPECT_FALSE(engine.predict_controlled({}, 5, &token).ok());
}

}  // namespace
}  // namespace ime::engine
