/*
 * Checks how context tokens become a personal root. The trailing run of Chinese characters forms
 * the tail, and history pairs, recent cache pairs and block lists are matched against the ends of
 * that tail. The static steps are tested first on plain strings and maps, then the engine with its
 * own state. History comes from the attached user model or else from the runtime, while the recent
 * cache is set on the runtime in both cases. The controlled forms also take a token that can
 * cancel them; null means there is none.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/engine/engine.h"
#include "engine/engine/engine_fixture.h"

namespace ime::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::LanguageFolder;
using ::testing::Pair;

// Divides a pair key into context and following word, so "世界" + kSep + "和平" means 和平 after 世界.
// Being a std::string, it lets + join it to plain literals.
const std::string kSep = "\x1F";
using Tokens = std::vector<std::string>;

// The run crosses token borders and stops at the nearest character that is not Chinese: {"你好",
// "abc世界"} gives 世界, because c cuts off 你好. An empty tail is still a value, distinct from the
// nullopt of a cancelled call.
TEST(ZhPersonalRoot, ContextTailIsTheTrailingRunOfChineseCharacters) {
  struct Case {
    const char* name;
    Tokens tokens;
    std::string tail;
  };
  const Case cases[] = {
      {"joined across tokens", {"你好", "abc世界"}, "世界"},
      {"whole context Chinese", {"你", "好"}, "你好"},
      {"ends in a Latin letter", {"世界", "abc"}, ""},
      {"ends in a digit", {"世界1"}, ""},
      {"ends in Chinese punctuation", {"世界。"}, ""},
      {"ends in a full-width digit", {"世界１"}, ""},
      {"an empty last token changes nothing", {"好", ""}, "好"},
      {"ideograph zero and extension B count", {"a〇\U00020164"}, "〇\U00020164"},
      {"no tokens", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Engine::zh_personal_context_tail_controlled(c.tokens, nullptr), c.tail);
  }
}

// A candidate matches when it is not empty, consists of Chinese characters and stands at the very
// end of the text. For ab世界, both 世界 and 界 pass.
TEST(ZhPersonalRoot, MatchTestWantsAChineseSuffixOfTheText) {
  struct Case {
    const char* text;
    const char* candidate;
    ZhHistoryMatch match;
  };
  const Case cases[] = {
      {"ab世界", "世界", ZhHistoryMatch::kMatches},
      {"ab世界", "界", ZhHistoryMatch::kMatches},
      {"ab世界", "b世界", ZhHistoryMatch::kNoMatch},  // ends the text, but b is not Chinese
      {"ab世界", "", ZhHistoryMatch::kNoMatch},
      {"世界", "你世界", ZhHistoryMatch::kNoMatch},  // longer than the text
      {"世界", "世", ZhHistoryMatch::kNoMatch},
      {"世界", "世界", ZhHistoryMatch::kMatches},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.candidate);
    EXPECT_EQ(Engine::zh_personal_history_matches_controlled(c.text, c.candidate, nullptr), c.match);
  }
}

// Both 世界 and 界 end 你好世界, but only the longer one supplies the row. Rows of different contexts are
// not merged, so 线 is missing, and 你 does not end the text at all. The row has the same order
// however the map is walked.
TEST(ZhPersonalRoot, HistoryRowKeepsTheLongestMatchingContextInAnyMapOrder) {
  const std::vector<std::pair<std::string, double>> entries = {{"世界" + kSep + "和平", 2.0},
                                                               {"界" + kSep + "线", 1.0},
                                                               {"你" + kSep + "们", 4.0},
                                                               {"世界" + kSep + "杯", 0.5}};
  // Has to start in ascending order: next_permutation stops after the last ordering, so only a
  // sorted start visits all 24.
  std::vector<std::size_t> order = {0, 1, 2, 3};
  do {
    // Different insertion orders and bucket counts give different walks.
    for (const std::size_t buckets : {1u, 7u, 64u}) {
      std::unordered_map<std::string, double> pairs(buckets);
      for (const std::size_t i : order) pairs.insert(entries[i]);
      const auto found = Engine::zh_personal_history_row_controlled("你好世界", pairs, nullptr);
      ASSERT_TRUE(found);
      EXPECT_EQ(found->context, "世界");
      EXPECT_THAT(found->row, ElementsAre(Pair("和平", 2.0), Pair("杯", 0.5)));
    }
  } while (std::next_permutation(order.begin(), order.end()));
}

TEST(ZhPersonalRoot, HistoryRowSkipsUnusableCountsAndMalformedKeys) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    std::string key;
    double count;
  };
  const Case cases[] = {
      {"zero", "世界" + kSep + "和平", 0.0},
      {"negative", "世界" + kSep + "和平", -1.0},
      {"not a number", "世界" + kSep + "和平", nan},
      {"infinite", "世界" + kSep + "和平", inf},
      {"no separator", "世界和平", 3.0},
      {"separator first", kSep + "和平", 3.0},
      {"nothing after the separator", "世界" + kSep, 3.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case is the only pair in the map, so skipping it leaves a result that is present but has
    // no context and an empty row. A null result would mean a cancelled call instead.
    const auto found = Engine::zh_personal_history_row_controlled("世界", {{c.key, c.count}}, nullptr);
    ASSERT_TRUE(found);
    EXPECT_FALSE(found->context);
    EXPECT_THAT(found->row, IsEmpty());
  }
  // The pair is well formed; it finds no match because an empty text has no ending for 世界 to be.
  const auto empty_text =
      Engine::zh_personal_history_row_controlled("", {{"世界" + kSep + "和平", 1.0}}, nullptr);
  ASSERT_TRUE(empty_text);
  EXPECT_FALSE(empty_text->context);
}

class ZhPersonalRootEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    // 世界 和平 is a word block although it is written like an association. That difference separates
    // context_blocks from context_masks in the root test below.
    ASSERT_TRUE(engine
                    .load_blocklist(folder.write("zh_block.tsv",
                                                 "世界 和平\tblock_word\n界 线\tblock_assoc\n坏\tblock_word\n"
                                                 "朋友 你\tblock_assoc\n"))
                    .ok());
  }

  user_model::UserModel user_model() {
    const auto path = folder.write("user_block.tsv", "界 杯\tblock_assoc\n脏\tblock_word\n");
    return *user_model::UserModel::create("zh", std::nullopt, path, false, false);
  }

  LanguageFolder folder;
  Engine engine = folder.shell("zh", {{"世界", 5}, {"和平", 3}});
};

TEST_F(ZhPersonalRootEngine, HistoryFromIndexReadsTheAttachedModelOrTheRuntime) {
  // The shorter context is stored first and the longer one must still win, so insertion order does
  // not decide.
  engine.runtime_mut().personal.pairs.set_flat("界" + kSep + "线", 1.0);
  engine.runtime_mut().personal.pairs.set_flat("世界" + kSep + "和平", 2.0);
  engine.runtime_mut().personal.pairs.set_flat("世界" + kSep + "杯", 3.0);
  auto found = engine.zh_personal_history_from_index("你好世界", nullptr);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->context, "世界");
  EXPECT_THAT(found->row, ElementsAre(Pair("和平", 2.0), Pair("杯", 3.0)));

  // An attached model replaces the runtime's pairs entirely.
  user_model::UserModel model = user_model();
  model.fixture_set_pair("界" + kSep + "限", 4.0);
  engine.set_user(model);
  found = engine.zh_personal_history_from_index("你好世界", nullptr);
  ASSERT_TRUE(found);
  // The runtime still holds pairs for the longer 世界. Had the two sources been merged, that context
  // would have won over 界.
  EXPECT_EQ(found->context, "界");
  EXPECT_THAT(found->row, ElementsAre(Pair("限", 4.0)));

  // The Latin letter at the end leaves no Chinese ending to match, so even the pair for 界 is not
  // found.
  found = engine.zh_personal_history_from_index("世界a", nullptr);
  ASSERT_TRUE(found);
  EXPECT_FALSE(found->context);
  EXPECT_THAT(found->row, IsEmpty());
}

TEST_F(ZhPersonalRootEngine, RootCollectsContextsAndMasksOfTheTail) {
  engine.runtime_mut().personal.pairs.set_flat("世界" + kSep + "和平", 2.0);
  // Both contexts end the tail 你好世界. As with history, the longer 世界 wins and 线 stays out of the
  // cache row.
  engine.runtime_mut().cache.pairs = {{"世界" + kSep + "杯", 2.0}, {"界" + kSep + "线", 1.0}};
  engine.runtime_mut().cache.total = 3.0;
  engine.set_cache_gamma(0.2);
  engine.set_user(user_model());

  const ZhPersonalRoot root = engine.zh_personal_root(Tokens{"你好", "世界"});
  EXPECT_FALSE(root.history_context);  // the attached model has no pairs
  EXPECT_EQ(root.cache_context, "世界");
  EXPECT_THAT(root.cache_row, ElementsAre(Pair("杯", 2.0)));
  // The texts of both block lists, four from the engine and two from the user, in one order that
  // ignores which list or kind they came from.
  EXPECT_THAT(root.global_masks, ElementsAre("世界 和平", "坏", "朋友 你", "界 杯", "界 线", "脏"));
  // 世界 and 界 both end the tail; 朋友 does not.
  EXPECT_THAT(root.context_masks, ElementsAre("和平", "杯", "线"));
  // Only the word block 世界 和平 counts here; 杯 and 线 come from association blocks, so they appear in
  // the masks alone.
  EXPECT_THAT(root.context_blocks, ElementsAre("和平"));
}

TEST_F(ZhPersonalRootEngine, EmptyTailKeepsOnlyTheGlobalMasks) {
  engine.runtime_mut().personal.pairs.set_flat("世界" + kSep + "和平", 2.0);
  engine.runtime_mut().cache.pairs = {{"世界" + kSep + "杯", 2.0}};
  engine.runtime_mut().cache.total = 3.0;
  engine.set_cache_gamma(0.2);

  // The last token is Latin, so the tail is empty although 世界 stands before it. History, cache and
  // gamma are all set so that a tail of 世界 would find something.
  const ZhPersonalRoot root = engine.zh_personal_root(Tokens{"世界", "ok"});
  EXPECT_FALSE(root.history_context);
  EXPECT_FALSE(root.cache_context);
  EXPECT_THAT(root.history_row, IsEmpty());
  EXPECT_THAT(root.cache_row, IsEmpty());
  EXPECT_THAT(root.context_masks, IsEmpty());
  EXPECT_THAT(root.context_blocks, IsEmpty());
  // Global masks do not depend on the tail. With no user model attached, they hold just the
  // engine's four entries.
  EXPECT_THAT(root.global_masks, ElementsAre("世界 和平", "坏", "朋友 你", "界 线"));
}

TEST_F(ZhPersonalRootEngine, RecentContextNeedsACacheGammaAndACacheTotal) {
  engine.runtime_mut().personal.pairs.set_flat("世界" + kSep + "和平", 2.0);
  engine.runtime_mut().cache.pairs = {{"世界" + kSep + "杯", 2.0}};
  struct Case {
    const char* name;
    double gamma;
    double total;
    bool found;
  };
  const Case cases[] = {
      {"gamma 0", 0.0, 3.0, false}, {"cache total 0", 0.2, 0.0, false}, {"both above 0", 0.2, 3.0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine.set_cache_gamma(c.gamma);
    // The total is set apart from the pairs, so a total of 0 hides the recent context even though
    // a pair with count 2 is present.
    engine.runtime_mut().cache.total = c.total;
    const ZhPersonalRoot root = engine.zh_personal_root(Tokens{"世界"});
    // The history half is the same in every case, since gamma and the cache total control only the
    // recent context.
    EXPECT_EQ(root.history_context, "世界");
    EXPECT_THAT(root.history_row, ElementsAre(Pair("和平", 2.0)));
    EXPECT_EQ(root.cache_context.has_value(), c.found);
    EXPECT_EQ(root.cache_row.size(), c.found ? 1u : 0u);
  }
}

TEST_F(ZhPersonalRootEngine, SetTokenCancelsEveryControlledStep) {
  engine.runtime_mut().personal.pairs.set_flat("世界" + kSep + "和平", 2.0);
  ImeQueryToken token;
  token.cancel();
  EXPECT_FALSE(Engine::zh_personal_context_tail_controlled(Tokens{"世界"}, &token));
  EXPECT_EQ(Engine::zh_personal_history_matches_controlled("世界", "界", &token), ZhHistoryMatch::kCancelled);
  // Cancelling outranks the ordinary answer: without the token, an empty candidate gives kNoMatch.
  EXPECT_EQ(Engine::zh_personal_history_matches_controlled("世界", "", &token), ZhHistoryMatch::kCancelled);
  // Empty input leaves nothing to search, yet the token is still honoured. The caller gets nullopt
  // and cannot mistake a cancelled call for an empty result.
  EXPECT_FALSE(Engine::zh_personal_history_row_controlled("", {}, &token));
  EXPECT_FALSE(engine.zh_personal_history_from_index("世界", &token));
  EXPECT_FALSE(engine.zh_personal_root_controlled(Tokens{"世界"}, &token));
  EXPECT_FALSE(engine.zh_personal_root_controlled(Tokens{}, &token));
}

}  // namespace
}  // namespace ime::engine
