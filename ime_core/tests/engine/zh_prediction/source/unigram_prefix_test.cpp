#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <map>
#include <memory>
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
using Removed = std::map<char32_t, std::uint64_t>;
using Rejected = std::set<std::uint32_t>;
using Handle = std::shared_ptr<const FilteredPrefix>;

// In byte order, with counts: 0 中 3, 1 中国 5, 2 中国人 2, 3 中文 0,
// 4 中文字 4, 5 中𠀀 3, 6 人 1, 7 人们 2, 8 你好 2, 9 好 6 (total 28). The
// extensions of 中 are [1, 6) in the groups 国 7, 文 4 and U+20000 3.
const std::vector<tolv::tools::WordValue> kWords = {{"好", 6},   {"中国", 5}, {"中", 3},   {"中国人", 2},
                                                    {"中文", 0}, {"人", 1},   {"人们", 2}, {"中文字", 4},
                                                    {"中𠀀", 3}, {"你好", 2}};

// The counters that differ between two snapshots, with the increase.
Counters increases(const Counters& before, const Counters& after) {
  Counters changed;
  for (const auto& [name, value] : after)
    if (value != before.at(name)) changed[name] = value - before.at(name);
  return changed;
}

PrefixFilter key(std::string prefix, std::optional<std::string> filter = std::nullopt) {
  return PrefixFilter{std::move(prefix), std::move(filter)};
}

// A token that reads as cancelled once the counter has moved from 0: it
// watches the counter's low byte, so it stops the source right after the
// step that advances that counter.
ImeQueryToken cancelled_after(const std::uint64_t& counter) {
  static_assert(std::endian::native == std::endian::little, "the low byte comes first");
  return ImeQueryToken(reinterpret_cast<const volatile std::uint8_t*>(&counter));
}

class UnigramPrefixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Engine: 好 masked and blocked, 文字 and "人们 国" masked, so 国 is
    // blocked after 人们. User model: 中𠀀 blocked; 国人 and 文字 blocked
    // after 你, 文字 after 好.
    ASSERT_TRUE(engine
                    .load_blocklist(folder.write("zh_block.tsv",
                                                 "好\tblock_word\n文字\tblock_assoc\n人们 国\tblock_assoc\n"))
                    .ok());
    user_model::UserModel model =
        *user_model::UserModel::create("zh", std::nullopt, std::nullopt, false, false);
    model.model_mut().block_list.blocked = {"中𠀀"};
    model.model_mut().block_list.block_assoc = {{"你", {"国人", "文字"}}, {"好", {"文字"}}};
    engine.set_user(model);
    engine.zh_choice_model_mut().rejected_candidates = {"中国人"};
  }

  // Throws on failure, which fails the test.
  Source make() {
    Result<Source> made = Source::create(engine, nullptr);
    if (!made.ok()) throw std::runtime_error(made.error().message);
    return std::move(made).value();
  }

  // Throws on failure, which fails the test.
  static Handle get(Source& source, const PrefixFilter& key) {
    Result<Handle> filtered = source.unigram_prefix(key, nullptr);
    if (!filtered.ok()) throw std::runtime_error(filtered.error().message);
    return *filtered;
  }

  testing::LanguageFolder folder;
  Engine engine = Engine::create(folder.lexicon(testing::chinese_source(kWords)));
};

TEST_F(UnigramPrefixTest, GroupsTheStrictExtensionsOfAPrefix) {
  struct Case {
    const char* prefix;
    std::uint32_t lo;
    std::uint32_t hi;
    std::vector<Group> groups;
    std::uint64_t max_group_mass;
  };
  const Case cases[] = {
      {"", 0, 10, {{U'中', 17}, {U'人', 3}, {U'你', 2}, {U'好', 6}}, 17},
      {"中", 1, 6, {{U'国', 7}, {U'文', 4}, {U'\U00020000', 3}}, 7},
      {"中国", 2, 3, {{U'人', 2}}, 2},
      {"中文", 4, 5, {{U'字', 4}}, 4},  // 中文 counts 0 and is no extension of itself
      {"人", 7, 8, {{U'们', 2}}, 2},
  };
  Source source = make();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix);
    const Handle filtered = get(source, key(c.prefix));
    EXPECT_EQ(filtered->index->lo, c.lo);
    EXPECT_EQ(filtered->index->hi, c.hi);
    EXPECT_EQ(filtered->index->groups, c.groups);
    EXPECT_EQ(filtered->index->max_group_mass, c.max_group_mass);
    // Without a filter text nothing is taken out, blocked words included.
    EXPECT_EQ(filtered->remaining, source.prefix_sums()[c.hi] - source.prefix_sums()[c.lo]);
    EXPECT_TRUE(filtered->removed.empty());
    EXPECT_TRUE(filtered->rejected.empty());
  }
  EXPECT_EQ(get(source, key(""))->index, source.root());
  EXPECT_EQ(get(source, key(""))->remaining, 28u);
}

TEST_F(UnigramPrefixTest, PrefixesWithoutExtensionsShareTheEmptyAnswer) {
  struct Case {
    const char* name;
    const char* prefix;
    Counters first;  // worked out by hand from the binary searches
  };
  const Case cases[] = {
      {"a word no other word extends",
       "人们",
       {{"uni_cache_misses", 1},
        {"prefix_cache_misses", 1},
        {"range_calls", 1},
        {"range_comparisons", 6},
        {"word_visits", 7},
        {"prefix_cache_entries", 1},
        {"cache_payload_bytes", 6}}},
      {"past the last word",
       "好好",
       {{"uni_cache_misses", 1},
        {"prefix_cache_misses", 1},
        {"range_calls", 1},
        {"range_comparisons", 3},
        {"word_visits", 3},
        {"prefix_cache_entries", 1},
        {"cache_payload_bytes", 6}}},
      {"between two words",
       "乙",
       {{"uni_cache_misses", 1},
        {"prefix_cache_misses", 1},
        {"range_calls", 1},
        {"range_comparisons", 4 + 3},
        {"word_visits", 4 + 3},
        {"prefix_cache_entries", 1},
        {"cache_payload_bytes", 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Source source = make();
    Counters before = source.stats().snapshot();
    EXPECT_EQ(get(source, key(c.prefix)), source.empty_filtered());
    EXPECT_EQ(increases(before, source.stats().snapshot()), c.first);

    // Remembered as empty, but the answer itself is not cached, with or
    // without a filter text.
    const Counters again = {{"uni_cache_misses", 1}, {"prefix_cache_hits", 1}};
    for (const std::optional<std::string>& filter :
         {std::optional<std::string>(), std::optional<std::string>("你")}) {
      before = source.stats().snapshot();
      EXPECT_EQ(get(source, key(c.prefix, filter)), source.empty_filtered());
      EXPECT_EQ(increases(before, source.stats().snapshot()), again);
    }
  }
}

TEST_F(UnigramPrefixTest, CachesTheRangeAndTheAnswer) {
  Source source = make();
  Counters before = source.stats().snapshot();
  const Handle first = get(source, key("中"));
  // Lower bound 4 probes, end 4, the groups 国, 文 and U+20000 2, 2 and 1;
  // one more visit for 中 itself and one per group.
  EXPECT_EQ(increases(before, source.stats().snapshot()),
            (Counters{{"uni_cache_misses", 1},
                      {"prefix_cache_misses", 1},
                      {"range_calls", 1},
                      {"range_comparisons", 13},
                      {"word_visits", 17},
                      {"range_groups", 3},
                      {"prefix_cache_entries", 1},
                      {"uni_cache_entries", 1},
                      {"cache_payload_bytes", (3 + 16 * 3 + 8) + (3 + 8)}}));

  before = source.stats().snapshot();
  EXPECT_EQ(get(source, key("中")), first);
  EXPECT_EQ(increases(before, source.stats().snapshot()), (Counters{{"uni_cache_hits", 1}}));

  // The empty prefix is the root index without a search.
  before = source.stats().snapshot();
  EXPECT_EQ(get(source, key(""))->index, source.root());
  EXPECT_EQ(increases(before, source.stats().snapshot()), (Counters{{"uni_cache_misses", 1},
                                                                    {"prefix_cache_hits", 1},
                                                                    {"uni_cache_entries", 1},
                                                                    {"cache_payload_bytes", 8}}));
}

TEST_F(UnigramPrefixTest, FiltersBlockedWordsAndTheirContinuations) {
  struct Case {
    const char* prefix;
    const char* filter;
    Removed removed;
    std::uint64_t remaining;
    Rejected rejected;
  };
  // The global filter of 中 takes out 中𠀀 (blocked) and 中文字 (the masked
  // 文字 after 中); 中国人 stays although the user rejected it as a
  // candidate.
  const Case cases[] = {
      {"中", "abc", {{U'文', 4}, {U'\U00020000', 3}}, 7, {4, 5}},
      {"中", "", {{U'文', 4}, {U'\U00020000', 3}}, 7, {4, 5}},
      {"中", "我们人们", {{U'国', 5}, {U'文', 4}, {U'\U00020000', 3}}, 2, {1, 4, 5}},
      {"中", "你", {{U'国', 2}, {U'文', 4}, {U'\U00020000', 3}}, 5, {2, 4, 5}},
      {"中", "人们你", {{U'国', 2}, {U'文', 4}, {U'\U00020000', 3}}, 5, {2, 4, 5}},
      {"中", "好", {{U'文', 4}, {U'\U00020000', 3}}, 7, {4, 5}},  // 文字 again
      {"", "abc", {{U'中', 3}, {U'好', 6}}, 19, {5, 9}},
      {"", "你", {{U'中', 3}, {U'好', 6}}, 19, {5, 9}},
      {"人", "我们人们", {}, 2, {}},
      {"中国", "你", {}, 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.prefix) + " after " + c.filter);
    Source source = make();
    const Handle filtered = get(source, key(c.prefix, c.filter));
    EXPECT_EQ(filtered->index, get(source, key(c.prefix))->index);
    EXPECT_EQ(filtered->removed, c.removed);
    EXPECT_EQ(filtered->remaining, c.remaining);
    EXPECT_EQ(filtered->rejected, c.rejected);
  }

  // Neither 中文字 nor 中国人 is itself blocked; 中国人 is only rejected.
  Source source = make();
  EXPECT_FALSE(source.global_blocked("中文字"));
  EXPECT_FALSE(source.legal_surface("中国人", "abc"));
}

TEST_F(UnigramPrefixTest, FilterTextsShareTheGlobalFilter) {
  Source source = make();
  Counters before = source.stats().snapshot();
  const Handle global = get(source, key("中", "abc"));
  // Range as in CachesTheRangeAndTheAnswer. Global filter: 中𠀀 from the
  // blocked indexes, then one search per block-list word (好 twice, 文字,
  // "人们 国", 中𠀀: 2 + 3 + 3 + 2 + 3 probes, each with one more visit)
  // and the two subtractions. No context entry of the three matches.
  EXPECT_EQ(increases(before, source.stats().snapshot()),
            (Counters{{"uni_cache_misses", 1},
                      {"prefix_cache_misses", 1},
                      {"range_calls", 1},
                      {"range_comparisons", 13 + 13},
                      {"word_visits", 17 + 18 + 2},
                      {"range_groups", 3},
                      {"prefix_cache_entries", 1},
                      {"global_filter_misses", 1},
                      {"filter_target_visits", 1 + 5},
                      {"word_id_calls", 5},
                      {"filtered_word_ids", 2},
                      {"unigram_items", 2},
                      {"filter_frequency_items", 2},
                      {"global_filter_entries", 1},
                      {"filter_history_visits", 3},
                      {"global_filter_reuses", 1},
                      {"uni_cache_entries", 1},
                      {"cache_payload_bytes", (3 + 16 * 3 + 8) + (3 + 16 * 2 + 4 * 2 + 8) + (3 + 3 + 8)}}));

  // A filter text whose context adds 中国 copies the global filter.
  before = source.stats().snapshot();
  const Handle after_renmen = get(source, key("中", "我们人们"));
  EXPECT_NE(after_renmen, global);
  EXPECT_EQ(increases(before, source.stats().snapshot()),
            (Counters{{"uni_cache_misses", 1},
                      {"prefix_cache_hits", 1},
                      {"global_filter_hits", 1},
                      {"filter_history_visits", 3},
                      {"filter_target_visits", 1},
                      {"word_id_calls", 1},
                      {"range_comparisons", 3},
                      {"word_visits", 4 + 1},
                      {"filter_cloned_ids", 2},
                      {"filter_cloned_characters", 2},
                      {"conditional_added_ids", 1},
                      {"filtered_word_ids", 1},
                      {"unigram_items", 1},
                      {"filter_frequency_items", 1},
                      {"uni_cache_entries", 1},
                      {"cache_payload_bytes", 3 + 12 + (16 * 3 + 4 * 3) + 8}}));

  // Texts that add nothing, by matching no context or only rejections the
  // global filter made, share its very value.
  for (const char* filter : {"", "好"}) {
    SCOPED_TRACE(filter);
    before = source.stats().snapshot();
    EXPECT_EQ(get(source, key("中", filter)), global);
    const Counters increase = increases(before, source.stats().snapshot());
    EXPECT_EQ(increase.at("global_filter_hits"), 1u);
    EXPECT_EQ(increase.at("global_filter_reuses"), 1u);
    EXPECT_EQ(increase.at("cache_payload_bytes"), 3 + std::string(filter).size() + 8);
    EXPECT_FALSE(increase.contains("filter_cloned_ids"));
  }
  EXPECT_EQ(source.stats().global_filter_misses, 1u);
  EXPECT_EQ(source.stats().global_filter_entries, 1u);

  // An absent filter and an empty one are different keys.
  EXPECT_TRUE(get(source, key("中"))->rejected.empty());
  EXPECT_EQ(get(source, key("中", ""))->rejected, (Rejected{4, 5}));
}

TEST_F(UnigramPrefixTest, ResetForgetsEveryLayer) {
  Source source = make();
  const Handle before_reset = get(source, key("中", "我们人们"));
  get(source, key("人们"));
  source.reset_query();
  EXPECT_EQ(source.stats().uni_cache_entries, 0u);

  const Handle after_reset = get(source, key("中", "我们人们"));
  EXPECT_NE(after_reset, before_reset);
  EXPECT_EQ(after_reset->rejected, before_reset->rejected);
  EXPECT_EQ(after_reset->remaining, before_reset->remaining);
  get(source, key("人们"));
  EXPECT_EQ(source.stats().uni_cache_misses, 2u);
  EXPECT_EQ(source.stats().prefix_cache_misses, 2u);
  EXPECT_EQ(source.stats().global_filter_misses, 1u);
  EXPECT_EQ(source.stats().prefix_cache_hits, 0u);
}

TEST_F(UnigramPrefixTest, CancellationCachesNothingOfTheLayerItStops) {
  const Counters kCacheCounters = {{"prefix_cache_hits", 0},  {"prefix_cache_misses", 0},
                                   {"global_filter_hits", 0}, {"global_filter_misses", 0},
                                   {"uni_cache_hits", 0},     {"uni_cache_misses", 0}};
  struct Case {
    const char* name;
    std::uint64_t SourceStats::*after;  // the token fires once this counter moves
    const char* filter;
    Counters retry;  // the cache counters the next call advances
  };
  const Case cases[] = {
      {"during the range search",
       &SourceStats::prefix_cache_misses,
       "我们人们",
       {{"uni_cache_misses", 1}, {"prefix_cache_misses", 1}, {"global_filter_misses", 1}}},
      {"while grouping",
       &SourceStats::range_groups,
       "我们人们",
       {{"uni_cache_misses", 1}, {"prefix_cache_misses", 1}, {"global_filter_misses", 1}}},
      {"in the global filter",
       &SourceStats::global_filter_misses,
       "我们人们",
       {{"uni_cache_misses", 1}, {"prefix_cache_hits", 1}, {"global_filter_misses", 1}}},
      {"among the context entries",
       &SourceStats::global_filter_entries,
       "我们人们",
       {{"uni_cache_misses", 1}, {"prefix_cache_hits", 1}, {"global_filter_hits", 1}}},
      {"while adding the context's words",
       &SourceStats::filter_cloned_ids,
       "我们人们",
       {{"uni_cache_misses", 1}, {"prefix_cache_hits", 1}, {"global_filter_hits", 1}}},
      {"before caching the answer",
       &SourceStats::global_filter_reuses,
       "abc",
       {{"uni_cache_misses", 1}, {"prefix_cache_hits", 1}, {"global_filter_hits", 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Source reference = make();
    const Handle expected = get(reference, key("中", c.filter));

    Source source = make();
    const ImeQueryToken token = cancelled_after(source.stats().*c.after);
    const Result<Handle> stopped = source.unigram_prefix(key("中", c.filter), &token);
    ASSERT_FALSE(stopped.ok());
    EXPECT_EQ(stopped.error().message, "cancelled");
    EXPECT_EQ(source.stats().uni_cache_entries, 0u);

    const Counters before = source.stats().snapshot();
    const Handle retried = get(source, key("中", c.filter));
    Counters retry = kCacheCounters;
    for (const auto& [name, value] : c.retry) retry[name] = value;
    const Counters increase = increases(before, source.stats().snapshot());
    for (const auto& [name, value] : retry)
      EXPECT_EQ(increase.contains(name) ? increase.at(name) : 0, value) << name;
    EXPECT_EQ(retried->removed, expected->removed);
    EXPECT_EQ(retried->remaining, expected->remaining);
    EXPECT_EQ(retried->rejected, expected->rejected);
  }

  // A set token stops even a cached answer, and counts nothing.
  Source source = make();
  get(source, key("中", "abc"));
  ImeQueryToken token;
  token.cancel();
  const Counters before = source.stats().snapshot();
  for (const PrefixFilter& asked : {key("中", "abc"), key("中", "你"), key("人")}) {
    const Result<Handle> stopped = source.unigram_prefix(asked, &token);
    ASSERT_FALSE(stopped.ok());
    EXPECT_EQ(stopped.error().message, "cancelled");
  }
  EXPECT_EQ(source.stats().snapshot(), before);
}

TEST_F(UnigramPrefixTest, RefusesAPrefixEndingInsideACharacter) {
  Source source = make();
  // The first two bytes of 中: no character of the words follows them.
  const PrefixFilter partial = key("\xE4\xB8");
  for (int attempt = 0; attempt < 2; ++attempt) {
    const Result<Handle> refused = source.unigram_prefix(partial, nullptr);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message, "prefix group did not advance");
  }
  EXPECT_EQ(source.stats().prefix_cache_misses, 2u);
  EXPECT_EQ(source.stats().prefix_cache_entries, 0u);
  EXPECT_EQ(source.stats().uni_cache_entries, 0u);
}

}  // namespace
}  // namespace ime::zh_prediction::source
