/*
 * Checks that a SourceStats snapshot lists its counters under sorted names and that
 * reset_query_counters clears the counters of queries while keeping those of building the source.
 * Each test sets a few fields directly and reads them back through snapshot().
 */
#include "certified/zh_prediction/source/source_stats.h"

#include <gtest/gtest.h>

#include <string>

namespace ime::zh_prediction::source {
namespace {

TEST(SourceStats, SnapshotNamesEveryCounterInByteOrder) {
  SourceStats stats;
  stats.init_words = 1;
  stats.index_bytes = 4;
  stats.word_visits = 5;
  stats.q_calls = 24;
  stats.cache_payload_bytes = 54;
  const auto snapshot = stats.snapshot();
  // Counters that were never set are listed too, with value zero, so this number has to change
  // whenever a counter is added or removed.
  EXPECT_EQ(snapshot.size(), 54u);
  EXPECT_EQ(snapshot.begin()->first, "bi_row_lookups");
  EXPECT_EQ(snapshot.rbegin()->first, "word_visits");
  EXPECT_EQ(snapshot.at("init_words"), 1u);
  EXPECT_EQ(snapshot.at("index_bytes"), 4u);
  EXPECT_EQ(snapshot.at("word_visits"), 5u);
  EXPECT_EQ(snapshot.at("q_calls"), 24u);
  EXPECT_EQ(snapshot.at("cache_payload_bytes"), 54u);
  EXPECT_EQ(snapshot.at("reference_calls"), 0u);
}

TEST(SourceStats, QueryResetKeepsOnlyTheCountersOfTheMaking) {
  SourceStats stats;
  stats.init_words = 9;
  stats.init_unigram_items = 9;
  stats.init_elapsed_ns = 1234;
  stats.index_bytes = 260;
  stats.word_visits = 3;
  stats.prefix_cache_entries = 2;
  stats.cache_payload_bytes = 77;
  stats.reset_query_counters();
  // Walks the whole snapshot, so a new counter must read zero after the reset unless it is named
  // here as kept. index_bytes is kept although it lacks the init_ prefix.
  for (const auto& [name, value] : stats.snapshot()) {
    SCOPED_TRACE(name);
    if (name == "init_words" || name == "init_unigram_items")
      EXPECT_EQ(value, 9u);
    else if (name == "init_elapsed_ns")
      EXPECT_EQ(value, 1234u);
    else if (name == "index_bytes")
      EXPECT_EQ(value, 260u);
    else
      EXPECT_EQ(value, 0u);
  }
}

}  // namespace
}  // namespace ime::zh_prediction::source
