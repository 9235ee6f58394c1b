/*
 * Exercises how a Source decides which words may be offered and how the mass of a rejected word
 * leaves a prefix's totals. global_blocked looks at a text alone, while legal_surface also weighs
 * the filter text before the word. reject_remainder turns a prefix and remainder into a word index
 * inside a range, and subtract_word_frequency takes such an index's mass out of its next-character
 * group. Counter snapshots around the calls pin the amount of work as well as the answer, and show
 * that cancelled calls count nothing.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/query_token.h"
#include "engine/engine/engine.h"
#include "engine/engine/engine_fixture.h"
#include "engine/zh_prediction/source/chinese_source_fixture.h"
#include "engine/zh_prediction/source/source.h"

namespace ime::zh_prediction::source {
namespace {

using engine::Engine;
using Counters = std::map<std::string, std::uint64_t>;
using Group = PrefixIndex::Group;

// In byte order: 中 中国 中国人 中文 中文字 中𠀀 人 人们 你好 好. The
// extensions of 中 are [1, 6) in the groups 国 7, 文 4 and U+20000 3.
const std::vector<tolv::tools::WordValue> kWords = {{"好", 6},   {"中国", 5}, {"中", 3},   {"中国人", 2},
                                                    {"中文", 0}, {"人", 1},   {"人们", 2}, {"中文字", 4},
                                                    {"中𠀀", 3}, {"你好", 2}};
// Each mass sums the words that share the character after 中: 国 is 中国 5 + 中国人 2, 文 is 中文 0 + 中文字 4,
// and U+20000 is 中𠀀 3.
const std::vector<Group> kZhongGroups = {{U'国', 7}, {U'文', 4}, {U'\U00020000', 3}};

// The counters that differ between two snapshots, with the increase.
Counters increases(const Counters& before, const Counters& after) {
  // Only names in the later snapshot are walked, and at() throws if the earlier one lacks a name.
  // Counters must not have gone down in between, or the unsigned difference would wrap, so no
  // reset_query may lie between the snapshots.
  Counters changed;
  for (const auto& [name, value] : after)
    if (value != before.at(name)) changed[name] = value - before.at(name);
  return changed;
}

// Holds two engines over one lexicon and one block list file: engine, which also has a user model,
// and plain, which does not. Cases run against one or the other to tell which source of rules a
// refusal comes from.
class LegalSurfaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Masked: every row's text; blocked: 好 and "中国 中文"; context masks
    // 人们 -> 中国 and 中国 -> 中文; context block 中国 -> 中文.
    ASSERT_TRUE(engine
                    .load_blocklist(folder.write("zh_block.tsv",
                                                 "好\tblock_word\n人们 中国\tblock_assoc\n"
                                                 "中国 中文\tblock_word\n"))
                    .ok());
    engine.zh_choice_model_mut().rejected_candidates = {"中"};
    // The copy has to be taken here, after the block list is loaded and before the user model is
    // set. Later changes to engine do not reach it, so plain keeps 中 as its rejected candidate.
    plain.emplace(engine);

    user_model::UserModel model =
        *user_model::UserModel::create("zh", std::nullopt, std::nullopt, false, false);
    model.model_mut().block_list.blocked = {"你好"};
    model.model_mut().block_list.block_word = {"中文字"};
    // The context "ab" is no Chinese text and so never applies.
    model.model_mut().block_list.block_assoc = {{"中", {"人"}}, {"ab", {"中国"}}};
    engine.set_user(model);
    // This replaces the list that held 中, which is why 中 is legal with the user model and refused
    // without it.
    engine.zh_choice_model_mut().rejected_candidates = {"人们", "好"};
  }

  // Throws on failure, which fails the test.
  static Source make(const Engine& over) {
    Result<Source> made = Source::create(over, nullptr);
    if (!made.ok()) throw std::runtime_error(made.error().message);
    return std::move(made).value();
  }

  ::ime::testing::LanguageFolder folder;
  // Members are initialized in the order of their declaration, so folder must stay above engine,
  // whose initializer writes the lexicon through it.
  Engine engine = Engine::create(folder.lexicon(::ime::testing::chinese_source(kWords)));
  std::optional<Engine> plain;  // without the user model
};

// Block list lookups match the whole text, so 好 with a trailing space is not blocked. Rejected
// candidates are no part of them: 人们 is rejected in engine and 中 in plain, yet both come out as
// not blocked here.
TEST_F(LegalSurfaceTest, BlockListsHoldExactTexts) {
  Source with_user = make(engine);
  Source without_user = make(*plain);
  const Counters before = with_user.stats().snapshot();
  struct Case {
    const char* text;
    bool with_user;
    bool without_user;
  };
  const Case cases[] = {
      {"好", true, true},      {"人们 中国", true, true}, {"中国 中文", true, true}, {"你好", true, false},
      {"中文字", true, false}, {"中国", false, false},    {"人们", false, false},    {"好 ", false, false},
      {"", false, false},      {"中", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(with_user.global_blocked(c.text), c.with_user);
    EXPECT_EQ(without_user.global_blocked(c.text), c.without_user);
  }
  // These lookups leave every counter as it was, unlike legal_surface, which counts its calls.
  EXPECT_EQ(with_user.stats().snapshot(), before);
}

// A context entry applies when its context is a suffix of the filter text and its target is the
// word. 我们人们 ends in 人们 and so refuses 中国, while 人们abc does not. In the same way the user's entry
// 中 to 人 applies after a中 but not after 中国, where 中 is not at the end.
TEST_F(LegalSurfaceTest, DecidesWhichWordsMayFollowTheFilterText) {
  struct Case {
    const char* word;
    const char* filter;
    bool with_user;
    bool legal;
  };
  const Case cases[] = {
      // Block lists and rejected candidates, whatever the filter text.
      {"好", "", true, false},
      {"人们", "", true, false},
      {"你好", "", true, false},
      {"你好", "", false, true},
      {"中", "", false, false},  // the runtime's rejection, not the model's
      {"中", "", true, true},
      // Context entries that end the filter text.
      {"中国", "我们人们", true, false},
      {"中国", "我们人们", false, false},
      {"中国", "人们abc", true, true},
      {"中文", "学中国", true, false},
      {"中文", "中国", false, false},
      {"人", "a中", true, false},
      {"人", "a中", false, true},
      {"人", "中国", true, true},
      {"中国", "xab", true, true},
      {"中国", "", true, true},
      {"好 ", "", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.word) + " after " + c.filter + (c.with_user ? " with" : " without"));
    // A fresh Source for each case lets the call counter below be checked as an absolute number.
    Source source = make(c.with_user ? engine : *plain);
    const Result<bool> legal = source.legal_surface_controlled(c.word, c.filter, nullptr);
    ASSERT_TRUE(legal.ok()) << legal.error().message;
    EXPECT_EQ(*legal, c.legal);
    EXPECT_EQ(source.legal_surface(c.word, c.filter), c.legal);
    // The controlled and the plain form must agree, and each counts one call.
    EXPECT_EQ(source.stats().legal_surface_calls, 2u);
  }
}

TEST_F(LegalSurfaceTest, CountsTheContextEntriesItVisits) {
  struct Case {
    const char* word;
    const char* filter;
    bool with_user;
    // Holds only the counters that change, so a counter missing here is expected to stay where it
    // was.
    Counters increase;
  };
  // A legal word visits every entry (3 of the engine, 2 of the model); one
  // on a block list or rejected visits none.
  const Case cases[] = {
      {"好", "中国", true, {{"legal_surface_calls", 1}}},  // blocked and rejected
      {"人们", "中国", true, {{"legal_surface_calls", 1}}},
      {"中国", "", true, {{"legal_surface_calls", 1}, {"filter_history_visits", 5}}},
      {"中国", "", false, {{"legal_surface_calls", 1}, {"filter_history_visits", 3}}},
      {"人",
       "中国",
       true,
       {{"legal_surface_calls", 1}, {"filter_history_visits", 5}, {"filter_target_visits", 2}}},
      {"中国", "xab", true, {{"legal_surface_calls", 1}, {"filter_history_visits", 5}}},
  };
  // For 人 after 中国, the two engine entries with the context 中国 match the filter's end, and the
  // target of each is visited: 2 target visits. Both targets are 中文, so 人 stays legal and all 5
  // entries are walked. After xab no target is visited, because the entry for ab does not apply.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.word) + " after " + c.filter);
    Source source = make(c.with_user ? engine : *plain);
    const Counters before = source.stats().snapshot();
    ASSERT_TRUE(source.legal_surface_controlled(c.word, c.filter, nullptr).ok());
    EXPECT_EQ(increases(before, source.stats().snapshot()), c.increase);
  }
}

TEST_F(LegalSurfaceTest, CancelledFilterCountsNothing) {
  Source source = make(engine);
  const Counters before = source.stats().snapshot();
  ImeQueryToken token;
  token.cancel();
  // Without the cancelled token this pair would be answered with false. The caller must get an
  // error instead, so that a cancelled query is not taken for a refusal.
  const Result<bool> legal = source.legal_surface_controlled("中国", "人们", &token);
  ASSERT_FALSE(legal.ok());
  EXPECT_EQ(legal.error().message, "cancelled");
  EXPECT_EQ(source.stats().snapshot(), before);
}

TEST_F(LegalSurfaceTest, ResetForgetsTheFilterCounters) {
  Source source = make(engine);
  EXPECT_TRUE(source.legal_surface("中国", "中国"));
  ASSERT_GT(source.stats().filter_history_visits, 0u);
  source.reset_query();
  EXPECT_EQ(source.stats().legal_surface_calls, 0u);
  EXPECT_EQ(source.stats().filter_history_visits, 0u);
  EXPECT_EQ(source.stats().filter_target_visits, 0u);
  // The reset clears counters, not rules: the entry 人们 to 中国 still refuses the word, and the count
  // starts again at 1.
  EXPECT_FALSE(source.legal_surface("中国", "人们"));
  EXPECT_EQ(source.stats().legal_surface_calls, 1u);
}

// The search runs over [lo, hi) for the first word not below prefix plus remainder, then visits
// that word once more to test for equality. For 国 in [1, 6) it probes 3, 2 and 1, so there are 3
// comparisons and 4 visits. For 𠀀人 it probes 3 and 5 and ends at 6, outside the range, so there is
// no last visit.
TEST_F(LegalSurfaceTest, RejectsTheWordOfARemainderInsideTheRange) {
  Source source = make(engine);
  struct Case {
    const char* remainder;
    std::uint32_t lo;
    std::uint32_t hi;
    std::optional<std::uint32_t> rejected;
    std::uint64_t probes;
    std::uint64_t visits;
  };
  // Probe counts of the lower-bound search worked out independently.
  const Case cases[] = {
      {"国", 1, 6, 1, 3, 4},
      {"国人", 1, 6, 2, 3, 4},
      {"文", 1, 6, 3, 2, 3},
      {"文字", 1, 6, 4, 3, 4},
      {"𠀀", 1, 6, 5, 3, 4},
      {"", 1, 6, std::nullopt, 3, 4},      // 中 itself lies before the range
      {"国家", 1, 6, std::nullopt, 2, 3},  // no word
      {"文", 4, 6, std::nullopt, 2, 3},    // only the prefix of 中文字 there
      {"𠀀人", 1, 6, std::nullopt, 2, 2},  // past every word of the range
      {"国", 3, 3, std::nullopt, 0, 0},    // empty range
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remainder);
    // The set starts with an unrelated index, to show that words are added to what the caller
    // already holds.
    std::set<std::uint32_t> rejected = {8};
    std::set<std::uint32_t> expected = rejected;
    if (c.rejected) expected.insert(*c.rejected);
    const Counters before = source.stats().snapshot();
    ASSERT_TRUE(source.reject_remainder("中", c.remainder, c.lo, c.hi, rejected, nullptr).ok());
    EXPECT_EQ(rejected, expected);
    Counters increase = {{"filter_target_visits", 1}};
    // An empty range still counts as a target visit, but no word is looked up.
    if (c.lo != c.hi) {
      increase["word_id_calls"] = 1;
      increase["range_comparisons"] = c.probes;
      increase["word_visits"] = c.visits;
    }
    EXPECT_EQ(increases(before, source.stats().snapshot()), increase);
  }
}

// The vocabulary has 10 words, so hi may be at most 10. The range [9, 10) is the last valid one,
// and since it contains 好 itself, an empty remainder rejects index 9.
TEST_F(LegalSurfaceTest, RefusesARangeOutsideTheVocabulary) {
  Source source = make(engine);
  std::set<std::uint32_t> rejected;
  ASSERT_TRUE(source.reject_remainder("好", "", 9, 10, rejected, nullptr).ok());
  EXPECT_EQ(rejected, (std::set<std::uint32_t>{9}));

  // A reversed range, one that ends just past the vocabulary, and one with the largest possible
  // end.
  const std::pair<std::uint32_t, std::uint32_t> ranges[] = {{2, 1}, {9, 11}, {0, 0xFFFFFFFF}};
  for (const auto& [lo, hi] : ranges) {
    SCOPED_TRACE(hi);
    const Status status = source.reject_remainder("好", "", lo, hi, rejected, nullptr);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().message, "invalid prefix range");
  }

  ImeQueryToken token;
  token.cancel();
  const Counters before = source.stats().snapshot();
  const Status cancelled = source.reject_remainder("中", "国", 1, 6, rejected, &token);
  ASSERT_FALSE(cancelled.ok());
  EXPECT_EQ(cancelled.error().message, "cancelled");
  EXPECT_EQ(source.stats().snapshot(), before);
  // Neither the refused ranges nor the cancelled call added anything to the set.
  EXPECT_EQ(rejected, (std::set<std::uint32_t>{9}));
}

// removed and remaining are the caller's running totals across calls. Each call adds the word's
// mass to its group in removed and takes it from remaining. After 中国人 2 and then 中国 5, 国 has
// reached its full 7.
TEST_F(LegalSurfaceTest, SubtractsRejectedWordsFromTheirGroups) {
  Source source = make(engine);
  std::map<char32_t, std::uint64_t> removed;
  std::uint64_t remaining = 14;  // the mass of the extensions of 中
  struct Step {
    std::uint32_t index;
    std::map<char32_t, std::uint64_t> removed;
    std::uint64_t remaining;
  };
  const Step steps[] = {
      {2, {{U'国', 2}}, 12},                                 // 中国人
      {3, {{U'国', 2}}, 12},                                 // 中文 counts 0
      {5, {{U'国', 2}, {U'\U00020000', 3}}, 9},              // 中𠀀
      {1, {{U'国', 7}, {U'\U00020000', 3}}, 4},              // 中国
      {4, {{U'国', 7}, {U'文', 4}, {U'\U00020000', 3}}, 0},  // 中文字
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.index);
    const Counters before = source.stats().snapshot();
    const Status status =
        source.subtract_word_frequency(3, kZhongGroups, step.index, removed, remaining, nullptr);
    ASSERT_TRUE(status.ok()) << status.error().message;
    EXPECT_EQ(removed, step.removed);
    EXPECT_EQ(remaining, step.remaining);
    Counters increase = {{"word_visits", 1}, {"filtered_word_ids", 1}, {"unigram_items", 1}};
    // 中文 has frequency 0: it counts as a filtered word, but gets no entry in removed and no
    // frequency item.
    if (step.index != 3) increase["filter_frequency_items"] = 1;
    EXPECT_EQ(increases(before, source.stats().snapshot()), increase);
  }

  // The character after a longer prefix.
  std::map<char32_t, std::uint64_t> after_zhongguo;
  // The first argument is the prefix length in bytes. With 6, for 中国, the character after the
  // prefix in 中国人 is 人, and its mass 2 uses up all that is left.
  std::uint64_t left = 2;
  ASSERT_TRUE(
      source.subtract_word_frequency(6, std::vector<Group>{{U'人', 2}}, 2, after_zhongguo, left, nullptr)
          .ok());
  EXPECT_EQ(after_zhongguo, (std::map<char32_t, std::uint64_t>{{U'人', 2}}));
  EXPECT_EQ(left, 0u);
}

// Each case breaks one rule of the subtraction. The word must be longer than the prefix and in the
// vocabulary, its mass must fit in what remains, and the group must exist and hold all that has
// been removed from it.
TEST_F(LegalSurfaceTest, RefusesSubtractionsThatDoNotBelongTogether) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  struct Case {
    const char* name;
    std::uint32_t index;
    std::vector<Group> groups;
    std::map<char32_t, std::uint64_t> removed;
    std::uint64_t remaining;
    const char* error;
  };
  // A remaining mass of 100 keeps the check against the total out of the way where another check
  // is meant. In the last case 5 + 5 = 10 exceeds the 7 of 国; in the overflow case kMax - 1 + 5
  // does not fit in 64 bits.
  const Case cases[] = {
      {"the prefix itself", 0, kZhongGroups, {}, 100, "rejected word is not a strict extension"},
      {"a word as long as the prefix", 6, kZhongGroups, {}, 100, "rejected word is not a strict extension"},
      {"past the vocabulary", 10, kZhongGroups, {}, 100, "invalid_target_word_id"},
      {"more than remains", 1, kZhongGroups, {}, 4, "invalid filtered total frequency"},
      {"overflowing removal", 1, kZhongGroups, {{U'国', kMax - 1}}, 100, "filtered frequency overflow"},
      {"no such group", 2, {{U'文', 4}}, {}, 100, "duplicate or invalid unigram filter subtraction"},
      {"the same word twice",
       1,
       kZhongGroups,
       {{U'国', 5}},
       100,
       "duplicate or invalid unigram filter subtraction"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Source source = make(engine);
    std::map<char32_t, std::uint64_t> removed = c.removed;
    std::uint64_t remaining = c.remaining;
    const Status status = source.subtract_word_frequency(3, c.groups, c.index, removed, remaining, nullptr);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().message, c.error);
    EXPECT_EQ(source.stats().filter_frequency_items, 0u);
  }

  // Subtracting 中国 twice: the second exceeds the group's mass 7.
  Source source = make(engine);
  std::map<char32_t, std::uint64_t> removed;
  std::uint64_t remaining = 100;
  ASSERT_TRUE(source.subtract_word_frequency(3, kZhongGroups, 1, removed, remaining, nullptr).ok());
  // The first call left 95 remaining, so only the group's limit can catch the repeat.
  const Status twice = source.subtract_word_frequency(3, kZhongGroups, 1, removed, remaining, nullptr);
  ASSERT_FALSE(twice.ok());
  EXPECT_EQ(twice.error().message, "duplicate or invalid unigram filter subtraction");

  ImeQueryToken token;
  token.cancel();
  const Counters before = source.stats().snapshot();
  const Status cancelled = source.subtract_word_frequency(3, kZhongGroups, 2, removed, remaining, &token);
  ASSERT_FALSE(cancelled.ok());
  EXPECT_EQ(cancelled.error().message, "cancelled");
  EXPECT_EQ(source.stats().snapshot(), before);
}

}  // namespace
}  // namespace ime::zh_prediction::source
