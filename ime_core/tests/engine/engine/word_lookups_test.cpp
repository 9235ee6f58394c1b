#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/engine/engine.h"
#include "engine/engine/engine_fixture.h"
#include "engine/engine/open_engine.h"

namespace ime::engine {
namespace {

using testing::LanguageFolder;
using tolv::tools::WordValue;

// The block list of the engine: a word, an association between two words
// (so that 国 is blocked only after 中) and a text that only associations
// name.
constexpr const char* kEngineBlocks = "禁词\tblock_word\n中 国\tblock_assoc\n联想\tblock_assoc\n";
// The user's: a word, and one written in capitals that the key folds.
constexpr const char* kUserBlocks = "私词\tblock_word\nABC\tblock_word\n";

class WordGates : public ::testing::Test {
 protected:
  Engine open() {
    Engine engine = folder_.shell("zh", {{"中", 1}, {"国", 1}});
    EXPECT_TRUE(engine.load_blocklist(folder_.write("zh_block.tsv", kEngineBlocks)).ok());
    return engine;
  }
  user_model::UserModel user(bool incognito, bool fold_case) {
    const auto path = folder_.write("user_block.tsv", kUserBlocks);
    return *user_model::UserModel::create("zh", std::nullopt, path, incognito, fold_case);
  }

  LanguageFolder folder_;
};

TEST_F(WordGates, EveryGateAnswersForEveryKindOfBlock) {
  struct Row {
    const char* word;
    bool blocked;
    bool learnable;
  };
  struct Setting {
    const char* name;
    std::optional<std::pair<bool, bool>> user;  // incognito, fold case
    std::vector<Row> rows;
  };
  const std::vector<Setting> settings = {
      {"no user model",
       std::nullopt,
       {{"禁词", true, false},
        {"联想", true, true},
        {"中 国", true, true},
        {"国", false, true},
        {"私词", false, true},
        {"", false, false}}},
      {"a user model",
       std::pair{false, false},
       {{"禁词", true, false},
        {"联想", true, true},
        {"国", false, true},
        {"私词", true, false},
        {"ABC", true, false},
        {"abc", false, true},
        {"", false, false}}},
      {"a user model that folds case",
       std::pair{false, true},
       {{"私词", true, false}, {"abc", false, true}, {"ABC", false, true}, {"Abc", false, true}}},
      {"an incognito user model",
       std::pair{true, false},
       {{"禁词", true, false}, {"联想", true, false}, {"国", false, false}, {"私词", true, false}}},
  };
  for (const Setting& setting : settings) {
    SCOPED_TRACE(setting.name);
    Engine engine = open();
    if (setting.user) engine.set_user(user(setting.user->first, setting.user->second));
    for (const Row& row : setting.rows) {
      SCOPED_TRACE(row.word);
      EXPECT_EQ(engine.zh_word_blocked(row.word), row.blocked);
      EXPECT_EQ(engine.zh_choice_learning_allowed(row.word), row.learnable);
    }
  }
}

TEST_F(WordGates, FoldedKeysOfTheUserBlockList) {
  // The user's list keeps "ABC" as written; a folding model looks up "abc",
  // which the list does not hold.
  Engine engine = open();
  engine.set_user(user(false, true));
  EXPECT_FALSE(engine.zh_word_blocked("ABC"));
  const auto path = folder_.write("lower_block.tsv", "abc\tblock_assoc\n");
  engine.set_user(*user_model::UserModel::create("zh", std::nullopt, path, false, true));
  EXPECT_TRUE(engine.zh_word_blocked("ABC"));
  EXPECT_TRUE(engine.zh_choice_learning_allowed("ABC")) << "an association block never stops learning";
}

class WordContinuations : public ::testing::Test {
 protected:
  Engine open() {
    Engine engine = folder_.shell("zh", {{"中", 10},
                                         {"中国", 30},
                                         {"中文", 20},
                                         {"中国人", 6},
                                         {"国", 5},
                                         {"国人", 8},
                                         {"国家", 4},
                                         {"国语", 3},
                                         {"五六七八九十", 3},
                                         {"一二三四五六七八九零", 7}});
    EXPECT_TRUE(
        engine.load_blocklist(folder_.write("zh_block.tsv", "语\tblock_word\n中 国人\tblock_assoc\n")).ok());
    return engine;
  }

  LanguageFolder folder_;
};

TEST_F(WordContinuations, KeepTheBestShareOverEveryContextLength) {
  const Engine engine = open();
  using Map = std::map<std::string, double>;
  const auto continuations = [&](std::vector<std::string> tokens) {
    const auto found = engine.zh_word_continuations(tokens);
    return Map(found.begin(), found.end());
  };
  EXPECT_EQ(continuations({}), Map{});
  // After 中: its count 10 and the longer words' 56; 国人 is blocked after 中.
  EXPECT_EQ(continuations({"中"}), (Map{{"国", 30 / 66.0}, {"文", 20 / 66.0}}));
  EXPECT_EQ(continuations({"", "中"}), continuations({"中"})) << "empty tokens are skipped";
  // After 国: 5 + 15, the blocked 语 left out but counted; after
  // 中国: 30 + 6.
  EXPECT_EQ(continuations({"中", "国"}), (Map{{"人", 8 / 20.0}, {"家", 4 / 20.0}}));
  EXPECT_EQ(continuations({"甲", "中国"}), (Map{{"人", 6 / 36.0}})) << "no word begins with 甲中国";
  // A prefix that is no word counts 1; 4 + 5 characters are more than 8, so
  // 一二三四 never joins.
  EXPECT_EQ(continuations({"一二三四", "五六七八九"}), (Map{{"十", 3 / 4.0}}));
}

TEST(PrefixBucket, FlatIndexBelowFiveCharactersLexiconRangeFromFive) {
  LanguageFolder folder;
  std::vector<WordValue> words;
  for (std::uint32_t i = 0; i < 450; ++i) {
    char text[16];
    std::snprintf(text, sizeof text, "abcde%03u", i);
    words.push_back({text, i});
  }
  words.push_back({"中国人民", 1});
  words.push_back({"中国人民币", 2});
  const Engine engine = Engine::create(folder.lexicon("latin", words));

  // A long prefix keeps its 400 most frequent words, most frequent first.
  const std::vector<std::uint32_t> long_bucket = engine.prefix_bucket("abcde");
  ASSERT_EQ(long_bucket.size(), 400u);
  for (std::uint32_t i = 0; i < 400; ++i) EXPECT_EQ(long_bucket[i], 449 - i) << "frequency order";
  EXPECT_EQ(engine.prefix_bucket("abcde04"),
            (std::vector<std::uint32_t>{49, 48, 47, 46, 45, 44, 43, 42, 41, 40}));

  // The flat index keeps the best 40 of a short prefix.
  const std::vector<std::string> short_bucket = engine.debug_prefix_bucket("abcd");
  ASSERT_EQ(short_bucket.size(), 40u);
  EXPECT_EQ(short_bucket.front(), "abcde449");
  EXPECT_EQ(short_bucket.back(), "abcde410");

  // Characters, not bytes, decide: 4 Chinese characters use the flat index.
  EXPECT_EQ(engine.debug_prefix_bucket("中国人民"), (std::vector<std::string>{"中国人民币", "中国人民"}));
  EXPECT_EQ(engine.debug_prefix_bucket("中国人民币"), (std::vector<std::string>{"中国人民币"}));
  EXPECT_TRUE(engine.prefix_bucket("xyz").empty());
  EXPECT_TRUE(engine.prefix_bucket("xyzzy").empty());
}

TEST(Phrases, TokensKeepEmptyPiecesAndDisplayUsesTheJoiner) {
  LanguageFolder folder;
  const Engine latin = folder.shell("latin", {{"a", 1}}, {{"good  day ", 3}, {"a b", 1}});
  EXPECT_EQ(latin.phrase_toks(0), (std::vector<std::string>{"good", "", "day", ""}));
  EXPECT_EQ(latin.phrase_disp(0), "good  day ");
  const Engine tibetan = folder.shell("bo", {{"a", 1}}, {{"ཀ ཁ", 1}});
  EXPECT_EQ(tibetan.phrase_toks(0), (std::vector<std::string>{"ཀ", "ཁ"}));
  EXPECT_EQ(tibetan.phrase_disp(0), "ཀ\u0F0Bཁ");
}

TEST(MvfSuffixes, EverySuffixByFrequencyThenBytes) {
  LanguageFolder folder;
  const std::string first = "\u202F\u1822";
  const std::string tied_low = "\u202F\u1820\u1834\u1820";
  const std::string tied_high = "\u202F\u1836\u1822";
  const Engine engine = folder.shell("mvf", {{first, 9}, {tied_high, 5}, {tied_low, 5}, {"\u1820", 50}});
  const std::vector<MvfSuffix> suffixes = engine.all_mvf_suffixes();
  ASSERT_EQ(suffixes.size(), 55u);
  EXPECT_EQ(suffixes[0], (MvfSuffix{first, 9}));
  EXPECT_EQ(suffixes[1], (MvfSuffix{tied_low, 5}));
  EXPECT_EQ(suffixes[2], (MvfSuffix{tied_high, 5}));
  for (std::size_t i = 3; i < suffixes.size(); ++i) {
    EXPECT_EQ(suffixes[i].frequency, 0.0);
    EXPECT_EQ(suffixes[i].text.rfind("\u202F", 0), 0u);
    if (i > 3) {
      EXPECT_LT(suffixes[i - 1].text, suffixes[i].text);
    }
  }
  EXPECT_TRUE(folder.shell("mn_cyrl", {{first, 9}}).all_mvf_suffixes().empty());
}

// The sizes are the same whether the indexes were built or mapped from the
// cache files.
TEST(IndexStatistics, BuiltAndMappedIndexesAgree) {
  LanguageFolder folder;
  folder.lexicon("mvf", {{"\u1820", 3}, {"\u1821", 2}}, {{"\u1820 \u1821", 4}});
  folder.write("mvf_translit.tsv", "\u1820\tab\n\u1821\tac\n");
  const auto cold = open_engine(folder.lexicon_path("mvf"), kOpenWriteCaches);
  ASSERT_TRUE(cold.ok());
  const IndexStats built = cold->engine.debug_index_stats();
  // Code prefixes a, ab, ac with four ids; the phrase's abbreviation.
  EXPECT_EQ(built.translit_offsets, 3u);
  EXPECT_EQ(built.translit_values, 4u);
  EXPECT_GT(built.abbrev_offsets, 0u);
  EXPECT_GE(built.abbrev_arcs, built.abbrev_offsets);

  const auto warm = open_engine(folder.lexicon_path("mvf"), 0);
  ASSERT_TRUE(warm.ok());
  ASSERT_TRUE(warm->translit_cache.installed);
  EXPECT_EQ(warm->engine.debug_index_stats(), built);
}

}  // namespace
}  // namespace ime::engine
