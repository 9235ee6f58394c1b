/*
 * Searches for the words whose codes complete a typed pinyin prefix and checks which ones enter
 * the span table, at what score and how many. A fixture loads a small zh lexicon and its codes
 * into an engine; query() then describes one search, whose results land in a table keyed by span
 * and, within a span, by word id and match class. Two derived fixtures swap the lexicon to reach
 * the limits on offered words. Codes must be loaded before query() runs, because the search range
 * ends at the size of the loaded index.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/engine/engine.h"
#include "engine/engine/engine_fixture.h"
#include "engine/zh_query/edge_scores.h"

namespace ime::engine {
namespace {

using ::testing::ElementsAre;
using testing::LanguageFolder;

// Added to the base score -1.5 this gives exact binary values, such as -3.5, so scores can be
// compared with EXPECT_EQ.
constexpr double kPenalty = -2.0;

class ZhPrefixWords : public ::testing::Test {
 protected:
  // 你 and 拟 read ni alone and do not complete ni'h. 你哈 has count 0 and is still expected: a zero
  // count does not hide a word.
  void SetUp() override {
    engine_ = folder_.shell("zh", {{"你好", 9},
                                   {"你很", 5},
                                   {"你好吗", 3},
                                   {"你好啊", 3},
                                   {"你和", 4},
                                   {"你", 20},
                                   {"你哈", 0},
                                   {"拟", 1}});
    ASSERT_TRUE(engine_
                    .load_translit(folder_.write("zh_translit.tsv",
                                                 "你好\tni'hao\n你很\tni'hen\n你好吗\tni'hao'ma\n"
                                                 "你好啊\tni'hao'a\n你和\tni'he\n你和\tni'huo\n你\tni\n"
                                                 "你哈\tni'ha\n拟\tni\n"))
                    .ok());
    // 你和 is read ni'huo nine times in ten.
    ASSERT_TRUE(
        engine_.load_zh_readings(folder_.write("zh_reading.tsv", "你和\tni'he\t1\n你和\tni'huo\t9\n")).ok());
  }

  // Searches the whole index unless a test raises lo. The nodes need not match the length of the
  // code, but whether start is 0 changes how many words are kept.
  ZhPrefixQuery query(std::string_view code, std::uint16_t start) const {
    ZhPrefixQuery q;
    q.code = code;
    q.start = start;
    q.end = 6;
    q.hi = engine_.assets().translit.size();
    q.base_score = -1.5;
    q.per_byte_penalty = kPenalty;
    q.bounds = bounds_;
    q.match_class = 2;
    return q;
  }

  std::uint32_t id(std::string_view word) const { return *engine_.assets().lexicon.word_id(word); }

  LanguageFolder folder_;
  // Needs folder_ declared above it. The empty latin engine only fills the member until SetUp
  // replaces it.
  Engine engine_ = folder_.shell("latin", {});
  std::vector<std::uint16_t> bounds_{3};
};

TEST_F(ZhPrefixWords, CompletesTheLastSyllableOnly) {
  zh_lattice::SpanTable table;
  ASSERT_TRUE(engine_.zh_collect_prefix_words_controlled(query("ni'h", 3), table, nullptr).ok());
  ASSERT_EQ(table.size(), 1u);
  const zh_lattice::SpanGroup& group = table.at({3, 6});
  // ni'hao'ma and ni'hao'a go on into another syllable; of 你和's two codes
  // the likelier reading wins over the shorter code.
  std::map<std::uint32_t, std::string> found;
  for (const auto& [key, entry] : group) found[key.first] = *entry.code;
  EXPECT_EQ(
      found,
      (std::map<std::uint32_t, std::string>{
          {id("你好"), "ni'hao"}, {id("你很"), "ni'hen"}, {id("你和"), "ni'huo"}, {id("你哈"), "ni'ha"}}));

  const zh_lattice::SpanEntry& hao = group.at({id("你好"), 2});
  EXPECT_EQ(hao.score, -1.5) << "h is an initial alone: no byte is charged";
  EXPECT_EQ(group.at({id("你哈"), 2}).score, -1.5);
  // 3, the end of ni, comes from the query's bounds; the search adds the span end 6 for the
  // completed syllable.
  EXPECT_THAT(std::vector<std::uint16_t>(hao.bounds.begin(), hao.bounds.begin() + 2), ElementsAre(3, 6));
  EXPECT_FALSE(hao.clean);
  EXPECT_EQ(hao.match_class, 2);
}

// The three searches share one table and one key, so their order matters: -1.0 goes in, -1.5 must
// leave it, -0.5 must replace it.
TEST_F(ZhPrefixWords, AnEntryIsReplacedOnlyByABetterMatch) {
  zh_lattice::SpanTable table;
  ZhPrefixQuery better = query("ni'h", 3);
  better.base_score = -1.0;
  ASSERT_TRUE(engine_.zh_collect_prefix_words_controlled(better, table, nullptr).ok());
  ASSERT_TRUE(engine_.zh_collect_prefix_words_controlled(query("ni'h", 3), table, nullptr).ok());
  EXPECT_EQ(table.at({3, 6}).at({id("你好"), 2}).score, -1.0);
  ZhPrefixQuery best = query("ni'h", 3);
  best.base_score = -0.5;
  ASSERT_TRUE(engine_.zh_collect_prefix_words_controlled(best, table, nullptr).ok());
  EXPECT_EQ(table.at({3, 6}).at({id("你好"), 2}).score, -0.5) << "the better match replaces the earlier entry";
}

TEST_F(ZhPrefixWords, ACompleteSyllablePaysForTheFirstLetterItGains) {
  zh_lattice::SpanTable table;
  ASSERT_TRUE(engine_.zh_collect_prefix_words_controlled(query("ni'ha", 3), table, nullptr).ok());
  const zh_lattice::SpanGroup& group = table.at({3, 6});
  EXPECT_EQ(group.at({id("你哈"), 2}).score, -1.5);
  // One added byte: -1.5 + 1 × -2.0 = -3.5. 你哈 matches its whole code and pays nothing.
  EXPECT_EQ(group.at({id("你好"), 2}).score, -1.5 + kPenalty) << "ha is a syllable: its o is charged";
}

// The charge depends on what is typed of the last syllable. After an initial alone it is 0. After
// a complete syllable each added byte counts, so ni to niang gives 3. After an unfinished one that
// goes beyond its initial, the first added byte is free: zho to zhong adds two and is charged 1.
TEST(ZhCompletionExtra, ChargesTheBytesACompletionAdds) {
  struct Case {
    const char* typed;
    const char* code;
    std::size_t extra;
  };
  const Case cases[] = {
      // An initial alone tells nothing of the rest of its syllable.
      {"n", "n", 0},
      {"n", "ni", 0},
      {"n", "nin", 0},
      {"zh", "zhong", 0},
      {"h", "huang", 0},
      {"ni", "ni", 0},
      {"ni", "nin", 1},
      {"ni", "niang", 3},
      {"xian", "xiang", 1},
      {"gao'su'ni", "gao'su'nin", 1},
      {"gao'su'n", "gao'su'nin", 0},
      {"ni'h", "ni'hao", 0},
      {"ni'zho", "ni'zhong", 1},
      {"a", "ai", 1},
  };
  const pinyin::SyllableTable table;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " -> " + c.code);
    EXPECT_EQ(zh_completion_extra(table, c.typed, c.code), c.extra);
  }
}

// Twelve user words and ten lexicon words complete ni'h.
class ZhPrefixWordsCut : public ZhPrefixWords {
 protected:
  // Does not call the base SetUp, so only these words exist. The lexicon codes run from ni'ha to
  // ni'hj with counts 1 to 10; no bytes are charged after a lone h, which leaves the counts to
  // decide who stays.
  void SetUp() override {
    std::vector<tolv::tools::WordValue> words;
    std::string translit;
    for (int i = 0; i < 10; ++i) {
      const std::string word = "字" + std::to_string(i);
      words.push_back({word, static_cast<std::uint32_t>(i + 1)});
      translit += word + "\tni'h" + std::string(1, static_cast<char>('a' + i)) + "\n";
    }
    engine_ = folder_.shell("zh", words);
    ASSERT_TRUE(engine_.load_translit(folder_.write("zh_translit.tsv", translit)).ok());
    for (int i = 0; i < 12; ++i) {
      // Counts 1, 12, 2, 11, ...: their code order is not their count order.
      const double count = i % 2 == 0 ? i / 2 + 1 : 12 - i / 2;
      engine_.runtime_mut().zh_words.add("用" + std::to_string(i), "ni'hu" + std::string(1, 'a' + i), count,
                                         0);
    }
  }
};

TEST_F(ZhPrefixWordsCut, AfterTheStartTheMostUsedUserWordsComeFirst) {
  zh_lattice::SpanTable table;
  ASSERT_TRUE(engine_.zh_collect_prefix_words_controlled(query("ni'h", 3), table, nullptr).ok());
  std::vector<std::string> users;
  std::size_t lexicon = 0;
  for (const auto& [key, entry] : table.at({3, 6})) {
    if (key.first & zh_lattice::kUserWordBit)
      users.push_back(std::string(engine_.zh_word(key.first)));
    else
      ++lexicon;
  }
  // Byte order, not number order: 用10 and 用11 come before 用3.
  std::sort(users.begin(), users.end());
  // The eight most used: counts 12 down to 5, of words 1, 3, 5, 7, 9, 11,
  // 10 and 8.
  EXPECT_EQ(users, (std::vector<std::string>{"用1", "用10", "用11", "用3", "用5", "用7", "用8", "用9"}));
  EXPECT_EQ(lexicon, 8u) << "16 in all: the best eight lexicon words";
  const auto& group = table.at({3, 6});
  // Eight of ten stay, counts 10 down to 3, which are 字9 to 字2. 字1 has count 2 and is the first
  // one cut.
  EXPECT_TRUE(group.contains({id("字9"), 2})) << "the most frequent";
  EXPECT_FALSE(group.contains({id("字1"), 2}));
}

TEST_F(ZhPrefixWordsCut, FromTheStartNoUserWordIsCut) {
  zh_lattice::SpanTable table;
  ASSERT_TRUE(engine_.zh_collect_prefix_words_controlled(query("ni'h", 0), table, nullptr).ok());
  // 10 lexicon and 12 user words: the total of 16 seen after the start does not bind here.
  EXPECT_EQ(table.at({0, 6}).size(), 22u);
}

// Forty lexicon words read ni'hao, counts 1 to 40, behind one that sorts
// first in the index.
class ZhPrefixWordsMany : public ZhPrefixWords {
 protected:
  // 啊 takes index 0, so a lo of 1 passes over just that entry. It could not complete ni'h anyway,
  // and the same words must be found.
  void SetUp() override {
    std::vector<tolv::tools::WordValue> words{{"啊", 50}};
    std::string translit = "啊\ta\n";
    for (int i = 0; i < 40; ++i) {
      const std::string word = "字" + std::to_string(i);
      words.push_back({word, static_cast<std::uint32_t>(i + 1)});
      translit += word + "\tni'hao\n";
    }
    engine_ = folder_.shell("zh", words);
    ASSERT_TRUE(engine_.load_translit(folder_.write("zh_translit.tsv", translit)).ok());
  }
};

TEST_F(ZhPrefixWordsMany, OffersTheThirtyTwoMostFrequentLexiconWords) {
  struct Case {
    const char* name;
    std::uint64_t lo;
    double penalty;
  };
  // The whole index comes from the table, under either charge; a part of it
  // is scanned.
  const Case cases[] = {{"whole index", 0, kPenalty}, {"one key", 0, -0.7}, {"a part", 1, kPenalty}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The second pass must agree with the first whatever the engine kept from it; a new span table
    // each time keeps old entries out of the result.
    for (int repeat = 0; repeat < 2; ++repeat) {
      ZhPrefixQuery q = query("ni'h", 0);
      q.lo = c.lo;
      q.per_byte_penalty = c.penalty;
      zh_lattice::SpanTable table;
      ASSERT_TRUE(engine_.zh_collect_prefix_words_controlled(q, table, nullptr).ok());
      std::set<std::string> found;
      for (const auto& [key, entry] : table.at({0, 6})) found.insert(std::string(engine_.zh_word(key.first)));
      std::set<std::string> best;
      // Counts are i + 1, so the best 32 of 40 are counts 9 to 40, which are 字8 to 字39.
      for (int i = 8; i < 40; ++i) best.insert("字" + std::to_string(i));
      EXPECT_EQ(found, best);
    }
  }
}

TEST_F(ZhPrefixWords, StopsOnACancelledToken) {
  zh_lattice::SpanTable table;
  ImeQueryToken token;
  // Cancelled before the search starts, so the call must fail although ni'h has completions.
  token.cancel();
  EXPECT_FALSE(engine_.zh_collect_prefix_words_controlled(query("ni'h", 3), table, &token).ok());
}

}  // namespace
}  // namespace ime::engine
