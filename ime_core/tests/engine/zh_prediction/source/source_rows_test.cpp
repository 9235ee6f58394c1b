/*
 * Checks how a source finds, caches and validates the n-gram rows of a two-word context, on a
 * lexicon of four Chinese words. A test builds a Source over an engine and passes a context as far
 * word, then near word; the answer holds a bigram row for the near word and a trigram row for the
 * pair, and either may be null. Rows are compared by content where the values matter and by
 * pointer where sharing does, while the counters in stats() tell which lookups ran. Bad words,
 * cancellation and the mass checks on a new row are covered last.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "base/query_token.h"
#include "engine/engine/engine.h"
#include "engine/engine/engine_fixture.h"
#include "engine/zh_prediction/source/source.h"

namespace ime::zh_prediction::source {
namespace {

using engine::Engine;

constexpr std::uint32_t kScale = 1'000'000'000;

// Word ids in byte order: 中 0, 人 1, 你 2, 好 3.
tolv::tools::LexiconSource chinese_source(bool with_sentence_start) {
  tolv::tools::LexiconSource source;
  source.version = 5;
  source.lang = "zh";
  source.source_identity.fill(0x42);
  // The list order does not set the ids: 好 stands first here but gets id 3. Adding a word can
  // shift the ids after it, and with them the constants and expected rows below.
  source.words = {{"好", 6}, {"你", 4}, {"中", 3}, {"人", 2}};
  // 你 gives its whole scale to 好, so that row has no backoff left, while 好 gives away just 1 and
  // keeps nearly all of it.
  source.bigrams = {{"你", "好", kScale}, {"好", "中", 1}, {"中", "好", 50}, {"中", "人", 100}};
  if (with_sentence_start) {
    // An absent first word means the sentence start. Without these two pairs the sentence start
    // has no bigram row, although the trigram list below still holds one that begins there.
    source.bigrams.push_back({std::nullopt, "好", 200});
    source.bigrams.push_back({std::nullopt, "你", 300});
  }
  // 人 is listed before 中 after the pair 你好, yet the row is read back by ascending id, as {0, 7},
  // {1, 5}.
  source.trigrams = {{"你", "好", "人", 5}, {"你", "好", "中", 7}, {std::nullopt, "你", "好", 9}};
  return source;
}

struct Entry {
  std::uint32_t target;
  std::uint32_t coefficient;
  friend bool operator==(const Entry&, const Entry&) = default;
};

// The row's entries, total and backoff, or none.
struct RowValue {
  std::vector<Entry> entries;
  std::uint64_t total;
  // What the entries leave of the total: for the pair 你好 that is the scale less 7 + 5.
  std::uint64_t backoff;
  friend bool operator==(const RowValue&, const RowValue&) = default;
};

// Turns a row handle into a plain value, so that rows held at different addresses compare by
// content and a null handle equals an expected std::nullopt.
std::optional<RowValue> value_of(const std::shared_ptr<const Row>& row) {
  if (!row) return std::nullopt;
  RowValue value{{}, row->total(), row->backoff()};
  for (const format::Row& entry : row->entries()) value.entries.push_back({entry.word_id, entry.value});
  return value;
}

class SourceRowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // 朋友 follows 中 in the personal pairs: the catalog's external word 0.
    engine.runtime_mut().personal.pairs.set_flat("中\x1F朋友", 2.0);
  }

  // Throws on failure, which fails the test.
  Source make(const Engine& over) {
    Result<Source> made = Source::create(over, nullptr);
    if (!made.ok()) throw std::runtime_error(made.error().message);
    return std::move(made).value();
  }

  ContextRows rows(Source& source, Context context) {
    Result<ContextRows> read = source.rows(context, nullptr);
    if (!read.ok()) throw std::runtime_error(read.error().message);
    return *read;
  }

  // Declared before the engine, whose initializer writes the lexicon through it; members are also
  // destroyed in reverse order, so the folder goes last.
  testing::LanguageFolder folder;
  Engine engine = Engine::create(folder.lexicon(chinese_source(true)));
};

constexpr WordId kZhong = WordId::lexicon(0);
constexpr WordId kRen = WordId::lexicon(1);
constexpr WordId kNi = WordId::lexicon(2);
constexpr WordId kHao = WordId::lexicon(3);

TEST_F(SourceRowsTest, ReadsTheObservedRowsOfAContext) {
  const RowValue ni{{{3, kScale}}, kScale, 0};
  const RowValue hao{{{0, 1}}, kScale, kScale - 1};
  // The sentence start's row has twice the usual total, so its backoff is 2,000,000,000 - 300 -
  // 200 = 1,999,999,500.
  const RowValue start{{{2, 300}, {3, 200}}, 2ull * kScale, 2ull * kScale - 500};
  struct Case {
    const char* name;
    Context context;
    std::optional<RowValue> bigram;
    std::optional<RowValue> trigram;
  };
  // The bigram column depends on the near word alone, so 你 gives the same row after nothing, after
  // the sentence start and after 好. The trigram column needs both words and stays empty when the
  // pair was not observed, even if the near word has a row.
  const Case cases[] = {
      {"one word", {std::nullopt, kNi}, ni, std::nullopt},
      {"two words", {kNi, kHao}, hao, RowValue{{{0, 7}, {1, 5}}, kScale, kScale - 12}},
      {"after the sentence start",
       {WordId::sentence_start(), kNi},
       ni,
       RowValue{{{3, 9}}, kScale, kScale - 9}},
      {"the sentence start", {std::nullopt, WordId::sentence_start()}, start, std::nullopt},
      {"sentence start after a word", {kNi, WordId::sentence_start()}, start, std::nullopt},
      {"unobserved pair", {kHao, kNi}, ni, std::nullopt},
      {"unobserved word", {kZhong, kRen}, std::nullopt, std::nullopt},
      {"external word", {kNi, WordId::external(0)}, std::nullopt, std::nullopt},
      {"no context", {std::nullopt, WordId::no_context()}, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Source source = make(engine);
    const ContextRows read = rows(source, c.context);
    EXPECT_EQ(value_of(read.bigram), c.bigram);
    EXPECT_EQ(value_of(read.trigram), c.trigram);
  }
}

// A missing bigram row for the sentence start settles the trigram too: one lookup runs, and its
// empty answer is the one cache entry.
TEST_F(SourceRowsTest, SentenceStartWithoutARowLooksUpNoTrigram) {
  testing::LanguageFolder other_folder;
  const Engine other = Engine::create(other_folder.lexicon(chinese_source(false)));
  Source source = make(other);
  const ContextRows read = rows(source, {kNi, WordId::sentence_start()});
  EXPECT_EQ(read.bigram, nullptr);
  EXPECT_EQ(read.trigram, nullptr);
  EXPECT_EQ(source.stats().bi_row_lookups, 1u);
  EXPECT_EQ(source.stats().tri_row_lookups, 0u);
  EXPECT_EQ(source.stats().row_cache_entries, 1u);
}

TEST_F(SourceRowsTest, ReadsEachContextOncePerQuery) {
  Source source = make(engine);
  const ContextRows first = rows(source, {kNi, kHao});
  // A reference, not a copy, so the later checks see the counters move.
  const SourceStats& stats = source.stats();
  EXPECT_EQ(stats.row_cache_misses, 2u);
  EXPECT_EQ(stats.row_cache_hits, 0u);
  EXPECT_EQ(stats.bi_row_lookups, 1u);
  EXPECT_EQ(stats.tri_row_lookups, 1u);
  EXPECT_EQ(stats.retained_reads, 2u);
  EXPECT_EQ(stats.materialized_rows, 2u);
  // One entry in the row of 好 and two in the row of 你好.
  EXPECT_EQ(stats.materialized_items, 3u);
  EXPECT_EQ(stats.row_cache_entries, 2u);
  EXPECT_EQ(stats.cache_payload_bytes, 2u * 16 + 2u * 88);

  const ContextRows again = rows(source, {kNi, kHao});
  EXPECT_EQ(again.bigram, first.bigram);
  EXPECT_EQ(again.trigram, first.trigram);
  EXPECT_EQ(stats.row_cache_hits, 2u);
  EXPECT_EQ(stats.row_cache_misses, 2u);
  EXPECT_EQ(stats.materialized_rows, 2u);
  EXPECT_EQ(stats.cache_payload_bytes, 208u);

  // The answers of no row are cached too; an external word and no context
  // share the context of any word outside the lexicon.
  (void)rows(source, {std::nullopt, kRen});
  (void)rows(source, {std::nullopt, kRen});
  (void)rows(source, {std::nullopt, WordId::external(0)});
  (void)rows(source, {std::nullopt, WordId::no_context()});
  // The second 人 and the no-context call are the two new hits. The first 人 and the external word
  // are the two new misses, each with one bigram lookup and no trigram lookup.
  EXPECT_EQ(stats.row_cache_hits, 4u);
  EXPECT_EQ(stats.row_cache_misses, 4u);
  EXPECT_EQ(stats.bi_row_lookups, 3u);
  EXPECT_EQ(stats.retained_reads, 2u);
  EXPECT_EQ(stats.row_cache_entries, 4u);
  // A cached absence adds 16 and none of the 88 counted for a row that exists.
  EXPECT_EQ(stats.cache_payload_bytes, 208u + 2 * 16);

  // A row outlives the caches; the next query reads it afresh.
  source.reset_query();
  const ContextRows after = rows(source, {kNi, kHao});
  EXPECT_EQ(stats.row_cache_misses, 2u);
  EXPECT_EQ(stats.row_cache_hits, 0u);
  EXPECT_EQ(stats.materialized_rows, 2u);
  // The old row is still held by first, so its address cannot be reused and unequal pointers prove
  // that a new row was made.
  EXPECT_NE(after.bigram, first.bigram);
  EXPECT_EQ(value_of(after.trigram), value_of(first.trigram));
  EXPECT_EQ(first.trigram->entries().size(), 2u);
}

TEST_F(SourceRowsTest, RefusesInvalidContextWordsBeforeReading) {
  struct Case {
    const char* name;
    Context context;
    const char* error;
  };
  // Valid lexicon ids are 0 to 3 and the only external id is 0, so each case is one step past its
  // range. A bad far word is refused although the near word 你 is fine.
  const Case cases[] = {
      {"near past the vocabulary", {std::nullopt, WordId::lexicon(4)}, kInvalidTargetWordId},
      {"far past the vocabulary", {WordId::lexicon(4), kNi}, kInvalidTargetWordId},
      {"far past the external words", {WordId::external(1), kNi}, "invalid_external_word_id"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Source source = make(engine);
    const Result<ContextRows> read = source.rows(c.context, nullptr);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().message, c.error);
    EXPECT_EQ(source.stats().row_cache_misses, 0u);
  }
}

TEST_F(SourceRowsTest, CancelledReadsCacheNothing) {
  Source source = make(engine);
  ImeQueryToken token;
  token.cancel();
  const Result<ContextRows> read = source.rows({kNi, kHao}, &token);
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error().message, "cancelled");
  // These entries are in order and add up to the retained 3, which leaves cancellation as the only
  // ground for refusal.
  const std::vector<format::Row> entries = {{0, 1}, {1, 2}};
  const auto made = source.materialize_row(entries, 3, kScale, &token);
  ASSERT_FALSE(made.ok());
  EXPECT_EQ(made.error().message, "cancelled");

  (void)rows(source, {kNi, kHao});
  // No hit and exactly two entries: the cancelled call left neither row behind.
  EXPECT_EQ(source.stats().row_cache_hits, 0u);
  EXPECT_EQ(source.stats().row_cache_entries, 2u);
}

TEST_F(SourceRowsTest, ChecksARowAgainstItsRetainedMass) {
  Source source = make(engine);
  constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();
  struct Case {
    const char* name;
    std::vector<format::Row> entries;
    std::uint64_t retained;
    std::uint64_t total;
    const char* error;  // none when valid
  };
  // A failing case breaks one rule and keeps those checked before it. For example, the case above
  // the scale has a total of twice the scale, so its backoff would not be negative, and the last
  // case sums to its retained 3 but has a total of only 2. Two entries of kMax sum to
  // 8,589,934,590, more than 32 bits hold.
  const Case cases[] = {
      {"empty", {}, 0, kScale, nullptr},
      {"the whole scale retained", {{1, kScale - 4}, {3, 4}}, kScale, kScale, nullptr},
      {"retained above the scale",
       {{1, kScale}, {3, 1}},
       kScale + 1ull,
       2ull * kScale,
       kRetainedExceedsScale},
      {"target past the vocabulary", {{1, 2}, {4, 1}}, 3, kScale, kNonVocabularyTarget},
      {"repeated target", {{1, 2}, {1, 1}}, 3, kScale, kUnorderedTarget},
      {"descending targets", {{2, 2}, {1, 1}}, 3, kScale, kUnorderedTarget},
      {"sum below the retained mass", {{1, 2}, {2, 1}}, 4, kScale, kRetainedMismatch},
      {"sum above the retained mass", {{0, kMax}, {2, kMax}}, kScale, kScale, kRetainedMismatch},
      {"total below the retained mass", {{1, 2}, {2, 1}}, 3, 2, kNegativeBackoff},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<std::shared_ptr<const Row>> made =
        source.materialize_row(c.entries, c.retained, c.total, nullptr);
    if (c.error) {
      ASSERT_FALSE(made.ok());
      EXPECT_EQ(made.error().message, c.error);
      continue;
    }
    ASSERT_TRUE(made.ok()) << made.error().message;
    // The row points at the caller's entries instead of copying them, so they must outlive it.
    EXPECT_EQ((*made)->entries().data(), c.entries.data());
    EXPECT_EQ((*made)->total(), c.total);
    EXPECT_EQ((*made)->backoff(), c.total - c.retained);
  }
  // Two valid rows; every entry read until the first fault.
  EXPECT_EQ(source.stats().materialized_rows, 2u);
  // In case order. The third adds 0 because a retained mass above the scale is refused before an
  // entry is read; the others with entries add 2, as their fault shows at the second entry or
  // after it.
  EXPECT_EQ(source.stats().materialized_items, 0u + 2 + 0 + 2 + 2 + 2 + 2 + 2 + 2);
}

}  // namespace
}  // namespace ime::zh_prediction::source
