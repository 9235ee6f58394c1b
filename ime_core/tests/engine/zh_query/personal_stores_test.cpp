/*
 * Tests what an engine reports from personal Chinese evidence: whether a word counts as learned,
 * the key it is looked up by, the masks in force and the rows of counts for a previous word or a
 * root. Counts come from the attached user model if there is one and otherwise from the runtime,
 * so tests choose the store through set_user. Masks from the engine's and the model's block lists
 * add up, and a masked word stays in a row's counts but reads as 0.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/engine/engine.h"
#include "engine/engine/engine_fixture.h"

namespace ime::engine {
namespace {

namespace zpe = zh_personal_evidence;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::LanguageFolder;
using ::testing::Pair;

// Joins the previous and the next word into one pair key. It is a std::string because two bare
// literals cannot be added with +.
const std::string kSep = "\x1F";

// The engine's list and the model's list have no entry in common, so an expected mask shows which
// of them it came from.
class ZhPersonalStores : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(
        engine.load_blocklist(folder.write("zh_block.tsv", "坏\tblock_word\n中国 人\tblock_assoc\n")).ok());
  }

  user_model::UserModel user_model(bool fold_case) {
    const auto path = folder.write("user_block.tsv", "脏\tblock_word\n中国 好\tblock_assoc\n");
    return *user_model::UserModel::create("zh", std::nullopt, path, false, fold_case);
  }

  // Must stay declared before engine, whose initializer calls folder.shell; members are
  // initialized in the order of declaration.
  LanguageFolder folder;
  // Word ids in byte order: 中国 0, 人 1, 你好 2, 坏 3 (世 sorts before 中).
  Engine engine = folder.shell("zh", {{"中国", 5}, {"你好", 9}, {"人", 2}, {"坏", 1}});
};

TEST_F(ZhPersonalStores, LearnedWordsNeedAPositiveFiniteUnblockedCount) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    const char* word;
    double count;
    bool learned;
  };
  // 5e-324 rounds to the smallest positive double, so the count has no threshold above zero. The
  // blocked words have a valid count of 3 and fail only through a list.
  const Case cases[] = {
      {"positive", "你好", 1.0, true},
      {"tiny", "你好", 5e-324, true},
      {"zero", "你好", 0.0, false},
      {"negative", "你好", -1.0, false},
      {"infinite", "你好", inf, false},
      {"not a number", "你好", nan, false},
      {"engine block word", "坏", 3.0, false},
      {"engine block assoc entry", "中国 人", 3.0, false},
      {"user block word", "脏", 3.0, false},
  };
  for (const bool attached : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (attached ? " (model)" : " (runtime)"));
      if (attached) {
        user_model::UserModel model = user_model(false);
        model.model_mut().uni = {{c.word, c.count}};
        engine.set_user(model);
      } else {
        engine.set_user(std::nullopt);
        engine.runtime_mut().personal.words = {{c.word, c.count}};
      }
      // Only the model's own block list names 脏.
      const bool expected = c.learned || (!attached && std::string(c.word) == "脏");
      EXPECT_EQ(engine.zh_has_learned_word(c.word), expected);
    }
  }
  // With no model and no stored words, an absent word is not learned either.
  engine.set_user(std::nullopt);
  engine.runtime_mut().personal.words.clear();
  EXPECT_FALSE(engine.zh_has_learned_word("你好"));
}

TEST_F(ZhPersonalStores, KeysFoldCaseOnlyForAFoldingModel) {
  EXPECT_EQ(engine.zh_evidence_key("ABC"), "ABC");
  engine.set_user(user_model(false));
  EXPECT_EQ(engine.zh_evidence_key("ABC"), "ABC");
  engine.set_user(user_model(true));
  EXPECT_EQ(engine.zh_evidence_key("ABC"), "abc");
  // Folding goes beyond ASCII letters.
  EXPECT_EQ(engine.zh_evidence_key("ÄÖ"), "äö");
}

// Both lists merge into one sequence in byte order, so the model's 中国 好 falls between two engine
// entries. An association stays one entry with its space.
TEST_F(ZhPersonalStores, GlobalMasksJoinBothBlockLists) {
  EXPECT_THAT(engine.zh_personal_global_masks(), ElementsAre("中国 人", "坏"));
  engine.set_user(user_model(false));
  EXPECT_THAT(engine.zh_personal_global_masks(), ElementsAre("中国 人", "中国 好", "坏", "脏"));
}

TEST_F(ZhPersonalStores, PreviousWordWithoutAWordHasNoKeyAndOnlyGlobalMasks) {
  // Id 0 is 中国, so this pair would show up in the first case if the clear flag were ignored.
  engine.runtime_mut().personal.pairs.set_flat("中国" + kSep + "人", 2.0);
  struct Case {
    const char* name;
    bool has_previous;
    std::uint32_t id;
  };
  const Case cases[] = {
      {"flag clear", false, 0},
      {"sentence start", true, 0xFFFFFFFF},
      {"user word past the end", true, 0x80000005},
      {"unknown context token", true, 0xFFFFFFFE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto row = engine.zh_conditional_previous(c.has_previous, c.id, nullptr);
    ASSERT_TRUE(row.ok()) << row.error().message;
    EXPECT_EQ(row->condition(), zpe::ZhEvidenceCondition(zpe::PreviousWord{}));
    EXPECT_THAT(row->counts(), IsEmpty());
    EXPECT_THAT(row->masks(), ElementsAre("中国 人", "坏"));
  }
}

// The pair of 你好 must stay out of the row for 中国, and its 7 out of the evidence.
TEST_F(ZhPersonalStores, PreviousWordRowReadsItsPairsAndPairMasks) {
  user_model::UserModel model = user_model(false);
  model.fixture_set_pair("中国" + kSep + "人", 2.0);
  model.fixture_set_pair("中国" + kSep + "好", 3.0);
  model.fixture_set_pair("你好" + kSep + "人", 7.0);
  model.model_mut().zh_words.add("中国", "zhong'guo", 1, 0);
  engine.set_user(model);
  // The top bit marks a user word and the rest is its index, so 0x80000000 is the first word added
  // to the model. Both ids spell 中国 and must give the same row.
  for (const std::uint32_t id : {0u, 0x80000000u}) {  // the lexicon word and the user word
    SCOPED_TRACE(id);
    const auto row = engine.zh_conditional_previous(true, id, nullptr);
    ASSERT_TRUE(row.ok()) << row.error().message;
    EXPECT_EQ(row->condition(), zpe::ZhEvidenceCondition(zpe::PreviousWord{"中国"}));
    EXPECT_THAT(row->counts(), ElementsAre(Pair("人", 2.0), Pair("好", 3.0)));
    // 人 after 中国 by the engine's list, 好 by the model's.
    EXPECT_THAT(row->masks(), ElementsAre("中国 人", "中国 好", "人", "坏", "好", "脏"));
    // The mask on 人 hides its count of 2 from this lookup, yet the evidence is still 2 + 3 = 5.
    EXPECT_EQ(row->count("人"), 0.0);
    EXPECT_EQ(row->posterior().evidence(), 5.0);
  }
  // A word without pairs: the key, no counts.
  const auto none = engine.zh_conditional_previous(true, 1, nullptr);
  ASSERT_TRUE(none.ok());
  EXPECT_EQ(none->condition(), zpe::ZhEvidenceCondition(zpe::PreviousWord{"人"}));
  EXPECT_THAT(none->counts(), IsEmpty());
}

// An empty tail selects the unconditioned row. Any other tail here gives a history row, with or
// without a context, and never reads the personal words.
TEST_F(ZhPersonalStores, RootRowFollowsTheTailTheHistoryAndTheUsageRow) {
  engine.runtime_mut().personal.words = {{"你好", 4.0}, {"人", 1.0}};
  ZhPersonalRoot root;
  root.global_masks = {"坏"};
  root.context_masks = {"人"};
  root.context_blocks = {"不读"};

  auto row = engine.zh_conditional_root("世界", root, nullptr, nullptr);
  ASSERT_TRUE(row.ok());
  EXPECT_EQ(row->condition(), zpe::ZhEvidenceCondition(zpe::NoHistoryContext{}));
  EXPECT_THAT(row->counts(), IsEmpty());
  // 中国 人 comes from the engine's own list, 人 from the context masks and 坏 from both sides, listed
  // once. The context block 不读 does not become a mask.
  EXPECT_THAT(row->masks(), ElementsAre("中国 人", "人", "坏"));

  root.history_context = "世界";
  root.history_row = {{"和平", 2.0}};
  row = engine.zh_conditional_root("世界", root, nullptr, nullptr);
  ASSERT_TRUE(row.ok());
  EXPECT_EQ(row->condition(), zpe::ZhEvidenceCondition(zpe::HistoryContext{"世界"}));
  EXPECT_THAT(row->counts(), ElementsAre(Pair("和平", 2.0)));

  // The root still holds its history from the step before, but the empty tail takes precedence and
  // the personal words are read.
  row = engine.zh_conditional_root("", root, nullptr, nullptr);
  ASSERT_TRUE(row.ok());
  EXPECT_TRUE(row->unconditioned());
  EXPECT_THAT(row->counts(), ElementsAre(Pair("人", 1.0), Pair("你好", 4.0)));
  EXPECT_EQ(row->count("人"), 0.0);

  // A usage row given: its counts and total, the current root's masks.
  const auto usage =
      zpe::ZhEvidenceRow::create(zpe::Unconditioned{}, zpe::ZhCountMap{{"中国", 8.0}}, {}, nullptr);
  ASSERT_TRUE(usage.ok());
  row = engine.zh_conditional_root("", root, &*usage, nullptr);
  ASSERT_TRUE(row.ok());
  // The same pointer means that the counts are shared and not copied. The evidence is therefore 8,
  // not the 4 + 1 of the personal words.
  EXPECT_EQ(row->shared_counts().get(), usage->shared_counts().get());
  EXPECT_EQ(row->posterior().evidence(), 8.0);
  EXPECT_THAT(row->masks(), ElementsAre("中国 人", "人", "坏"));
}

TEST_F(ZhPersonalStores, RowBuildersPassOnTheRowErrors) {
  // A negative count merely makes a word unlearned in zh_has_learned_word, but here it fails the
  // whole row.
  engine.runtime_mut().personal.words = {{"你好", -2.0}};
  const auto root = engine.zh_conditional_root("", ZhPersonalRoot{}, nullptr, nullptr);
  ASSERT_FALSE(root.ok());
  EXPECT_EQ(root.error().message, zpe::kPersonalCount);
  ImeQueryToken token;
  token.cancel();
  // Even the row without a previous word, which needs no pairs, heeds the token.
  const auto previous = engine.zh_conditional_previous(false, 0, &token);
  ASSERT_FALSE(previous.ok());
  EXPECT_EQ(previous.error().message, "cancelled");
}

}  // namespace
}  // namespace ime::engine
