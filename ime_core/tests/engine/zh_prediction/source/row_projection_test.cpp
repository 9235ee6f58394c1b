#include <gtest/gtest.h>

#include <cstdint>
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
using Group = PrefixIndex::Group;
using Groups = std::vector<Group>;

// In byte order: 中 0, 中国 1, 中文 2, 人 3, 你 4, 你们 5, 你好 6, 你好吗 7,
// 好 8.
const std::vector<tolv::tools::WordValue> kWords = {{"中", 3},   {"中国", 5},   {"中文", 2},
                                                    {"人", 4},   {"你", 6},     {"你们", 1},
                                                    {"你好", 7}, {"你好吗", 0}, {"好", 2}};

// Every word but 中文, 好 with a zero coefficient. The strict extensions of
// 你 are 你们 2 and 你好 3 + 你好吗 4.
const std::vector<format::Row> kEntries = {{0, 1}, {1, 2}, {3, 4}, {4, 9}, {5, 2}, {6, 3}, {7, 4}, {8, 0}};

// A prefix's range as the unigram prefix would give it; the groups are not
// read by the projection.
FilteredPrefix range(std::uint32_t lo, std::uint32_t hi, std::set<std::uint32_t> rejected = {}) {
  FilteredPrefix prefix;
  prefix.index = std::make_shared<const PrefixIndex>(PrefixIndex{{}, 0, lo, hi});
  prefix.rejected = std::move(rejected);
  return prefix;
}

const PrefixFilter kNi{"你", std::nullopt};

class RowProjectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Result<Source> made = Source::create(engine, nullptr);
    if (!made.ok()) throw std::runtime_error(made.error().message);
    source.emplace(std::move(made).value());
  }

  ProjectedRow project(const Row& row, const PrefixFilter& key, const FilteredPrefix& prefix) {
    Result<ProjectedRow> projected = source->project_row(row, key, prefix, nullptr);
    if (!projected.ok()) throw std::runtime_error(projected.error().message);
    return *projected;
  }

  testing::LanguageFolder folder;
  Engine engine = Engine::create(folder.lexicon(testing::chinese_source(kWords)));
  std::optional<Source> source;
  Row row{kEntries, 100, 71};
};

TEST_F(RowProjectionTest, GroupsTheEmptyPrefixByFirstCharacterWithoutReadingWords) {
  FilteredPrefix everything;
  everything.index = source->root();
  const SourceStats& stats = source->stats();
  const std::uint64_t visits = stats.word_visits;
  const ProjectedRow projected = project(row, {"", std::nullopt}, everything);
  // 好 has coefficient 0 and no group.
  EXPECT_EQ(*projected, (Groups{{U'中', 3}, {U'人', 4}, {U'你', 18}}));
  EXPECT_EQ(stats.word_visits, visits);
  EXPECT_EQ(stats.sparse_items, 8u);
  EXPECT_EQ(stats.sparse_groups, 3u);
  EXPECT_EQ(stats.projection_cache_misses, 1u);
  EXPECT_EQ(stats.projection_cache_entries, 1u);
  EXPECT_EQ(stats.cache_payload_bytes, 0u + 3 * 16 + 16);
}

TEST_F(RowProjectionTest, GroupsAPrefixByTheCharacterAfterItOncePerRow) {
  const SourceStats& stats = source->stats();
  const std::uint64_t visits = stats.word_visits;
  const ProjectedRow projected = project(row, kNi, range(5, 8));
  EXPECT_EQ(*projected, (Groups{{U'们', 2}, {U'好', 7}}));
  EXPECT_EQ(stats.word_visits - visits, 3u);
  EXPECT_EQ(stats.sparse_items, 3u);
  EXPECT_EQ(stats.cache_payload_bytes, 3u + 2 * 16 + 16);

  // Another filter of the same prefix shares the cached list.
  EXPECT_EQ(project(row, {"你", "中"}, range(5, 8)), projected);
  EXPECT_EQ(stats.projection_cache_hits, 1u);
  EXPECT_EQ(stats.projection_cache_misses, 1u);
  EXPECT_EQ(stats.projection_cache_entries, 1u);
  EXPECT_EQ(stats.sparse_items, 3u);
  EXPECT_EQ(stats.sparse_groups, 4u);
  EXPECT_EQ(stats.word_visits - visits, 3u);

  // The cache belongs to the row and outlives the query.
  source->reset_query();
  EXPECT_EQ(project(row, kNi, range(5, 8)), projected);
  EXPECT_EQ(stats.projection_cache_hits, 1u);
  const Row other{kEntries, 100, 71};
  EXPECT_NE(project(other, kNi, range(5, 8)), projected);
  EXPECT_EQ(stats.projection_cache_misses, 1u);
}

TEST_F(RowProjectionTest, TakesRejectedWordsOutOfACopy) {
  const ProjectedRow cached = project(row, kNi, range(5, 8));
  struct Case {
    const char* name;
    std::set<std::uint32_t> rejected;
    Groups expected;
    std::uint64_t removed;
  };
  const Case cases[] = {
      {"part of a group", {6}, {{U'们', 2}, {U'好', 4}}, 1},
      // 你好 3 then 你好吗 4 take all of 好's 7.
      {"a whole group", {6, 7}, {{U'们', 2}}, 2},
      {"every group", {5, 6, 7}, {}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::uint64_t removed = source->stats().projection_removed_items;
    const ProjectedRow projected = project(row, kNi, range(5, 8, c.rejected));
    EXPECT_EQ(*projected, c.expected);
    EXPECT_NE(projected, cached);
    EXPECT_EQ(source->stats().projection_removed_items - removed, c.removed);
  }
  // Words the row lacks (中文) or gives nothing (好) are ignored, even
  // outside the range, and need no copy.
  EXPECT_EQ(project(row, kNi, range(5, 8, {2, 8})), cached);
  EXPECT_EQ(project(row, kNi, range(5, 8)), cached);
  EXPECT_EQ(*cached, (Groups{{U'们', 2}, {U'好', 7}}));
  EXPECT_EQ(source->stats().projection_cache_misses, 1u);
}

TEST_F(RowProjectionTest, RefusesRangesAndRejectionsThatDisagreeWithTheRow) {
  struct Case {
    const char* name;
    std::vector<format::Row> entries;
    std::string prefix;
    std::optional<FilteredPrefix> primed;  // projected first, so the cache serves the prefix
    FilteredPrefix asked;
    const char* error;
    std::optional<Groups> cached;  // the row's projection of the prefix afterwards
  };
  const Case cases[] = {
      {"the prefix itself in the range", kEntries, "你", std::nullopt, range(4, 8),
       "sparse prefix range contained an exact word", std::nullopt},
      // 中文 is followed by 文, 你们 by 们, which sorts lower.
      {"a range of another prefix",
       {{2, 1}, {5, 1}},
       "中",
       std::nullopt,
       range(2, 6),
       "unordered sparse character projection",
       std::nullopt},
      // The projection was complete before the rejection failed.
      {"a rejected word outside the range", kEntries, "你", std::nullopt, range(5, 8, {3}),
       "rejected word outside strict prefix range", Groups{{U'们', 2}, {U'好', 7}}},
      {"the prefix itself rejected", kEntries, "你", range(5, 8), range(4, 8, {4}),
       "rejected prefix range contained an exact word", Groups{{U'们', 2}, {U'好', 7}}},
      {"a rejected word without a group", kEntries, "你", range(5, 6), range(5, 8, {6}),
       "missing projected rejection mass", Groups{{U'们', 2}}},
      {"a rejected word from an empty projection", kEntries, "你", range(8, 8), range(5, 8, {5}),
       "missing projected rejection mass", Groups{}},
      {"a rejected word above its group", kEntries, "你", range(6, 7), range(6, 8, {7}),
       "projected rejection exceeds row mass", Groups{{U'好', 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Row checked{c.entries, 100, 0};
    const PrefixFilter key{c.prefix, std::nullopt};
    ProjectedRow primed;
    if (c.primed) primed = project(checked, key, *c.primed);
    const Result<ProjectedRow> projected = source->project_row(checked, key, c.asked, nullptr);
    ASSERT_FALSE(projected.ok());
    EXPECT_EQ(projected.error().message, c.error);
    const ProjectedRow cached = checked.cached_projection(c.prefix);
    ASSERT_EQ(cached != nullptr, c.cached.has_value());
    if (cached) {
      EXPECT_EQ(*cached, *c.cached);
    }
    // A primed projection is neither replaced nor changed.
    if (primed) {
      EXPECT_EQ(cached, primed);
    }
  }
}

TEST_F(RowProjectionTest, CancelledProjectionCachesNothing) {
  ImeQueryToken token;
  token.cancel();
  const Result<ProjectedRow> projected = source->project_row(row, kNi, range(5, 8), &token);
  ASSERT_FALSE(projected.ok());
  EXPECT_EQ(projected.error().message, "cancelled");
  EXPECT_EQ(row.cached_projection("你"), nullptr);
  EXPECT_EQ(source->stats().projection_cache_misses, 0u);
}

}  // namespace
}  // namespace ime::zh_prediction::source
