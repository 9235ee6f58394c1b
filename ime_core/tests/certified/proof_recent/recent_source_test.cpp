/*
 * Tests a sparse table of values that exceed a per-word prior, stored as sorted contexts, offsets
 * and entries, with a maximum per word in uppers. RecentSource::create builds it from a batch of
 * records in one go, while GroupedRecentSource takes the records of one context at a time: record
 * calls, then finish_row with the context, and finish at the end. The last test feeds the same
 * random records to both and expects equal arrays. Errors are compared by their full message, and
 * a cancelled token stops a build.
 */
#include "certified/proof_recent/recent_source.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "certified/proof_recent/grouped_recent_source.h"

namespace ime::proof_recent {
namespace {

// The default context handed to every build; a lookup with no context reads its row.
constexpr std::uint32_t kStart = 0xFFFFFFFF;

// Copies a row into a vector, since spans have no equality operator to use in EXPECT_EQ.
std::vector<RecentEntry> entries(std::span<const RecentEntry> row) { return {row.begin(), row.end()}; }

TEST(RecentSource, KeepsTheLargestValueAboveThePriorPerContextAndWord) {
  auto source =
      RecentSource::create({0.2, 0.2, 0.2}, kStart, {{5, 2, 0.3}, {5, 2, 0.4}, {3, 1, 0.1}}, nullptr);
  ASSERT_TRUE(source.ok()) << source.error().message;
  EXPECT_EQ(std::vector<std::uint32_t>(source->contexts().begin(), source->contexts().end()),
            std::vector<std::uint32_t>{5});
  EXPECT_EQ(entries(source->row(5)), (std::vector<RecentEntry>{{2, 0.4}}));
  EXPECT_TRUE(source->row(3).empty());
  EXPECT_EQ(source->uppers()[2], 0.4);
  EXPECT_EQ(source->uppers()[1], 0.2);
  EXPECT_EQ(source->upper(5, 2), 0.4);
  // A word without an entry in the row falls back to its prior, and so does any word of a context
  // without a row.
  EXPECT_EQ(source->upper(5, 1), 0.2);
  EXPECT_EQ(source->upper(3, 1), 0.2);
  EXPECT_EQ(source->statistics().records, 3u);
}

TEST(RecentSource, WithoutRecordsAnswersThePrior) {
  auto source = RecentSource::create({0.1, 0.3}, kStart, {}, nullptr);
  ASSERT_TRUE(source.ok());
  EXPECT_TRUE(source->contexts().empty());
  // There is one offset more than there are contexts, so an empty table still holds the leading 0.
  EXPECT_EQ(std::vector<std::uint64_t>(source->offsets().begin(), source->offsets().end()),
            std::vector<std::uint64_t>{0});
  EXPECT_EQ(source->upper(std::nullopt, 1), 0.3);
  // Word 2 lies outside the vocabulary of two words and has no prior, so the answer is 0 and not
  // an error.
  EXPECT_EQ(source->upper(std::nullopt, 2), 0.0);
  EXPECT_TRUE(source->row(std::nullopt).empty());
  EXPECT_TRUE(source->row(4).empty());
}

TEST(RecentSource, AnAbsentContextReadsTheDefaultContext) {
  auto source = RecentSource::create({0.1, 0.1}, kStart, {{kStart, 1, 0.5}, {7, 0, 0.2}}, nullptr);
  ASSERT_TRUE(source.ok());
  EXPECT_EQ(entries(source->row(std::nullopt)), (std::vector<RecentEntry>{{1, 0.5}}));
  EXPECT_EQ(source->upper(std::nullopt, 1), 0.5);
  EXPECT_EQ(source->upper(7, 0), 0.2);
}

// A run is the set of records that share context and word. NaN is dropped when the run also has a
// number, wherever it stands, but a run of nothing but NaN is refused.
TEST(RecentSource, NanLosesToAnyNumberOfItsRunButNotAlone) {
  auto mixed = RecentSource::create({0.1}, kStart, {{1, 0, NAN}, {1, 0, 0.5}, {1, 0, NAN}}, nullptr);
  ASSERT_TRUE(mixed.ok());
  EXPECT_EQ(mixed->upper(1, 0), 0.5);
  auto alone = RecentSource::create({0.1}, kStart, {{1, 0, NAN}}, nullptr);
  EXPECT_EQ(alone.error().message, "domain_error: nonfinite operation/certificate");
}

TEST(RecentSource, RefusesWordsOutsideTheVocabularyAndInfiniteValues) {
  // Valid words are 0 and 1 here, so word 2 is the first one past the end.
  EXPECT_EQ(RecentSource::create({0.1, 0.1}, kStart, {{1, 2, 0.5}}, nullptr).error().message,
            "recent source word outside vocabulary");
  EXPECT_EQ(RecentSource::create({0.1, 0.1}, kStart, {{1, 1, INFINITY}}, nullptr).error().message,
            "domain_error: nonfinite operation/certificate");
}

TEST(RecentSource, StopsWhenCancelled) {
  ImeQueryToken token;
  token.cancel();
  EXPECT_EQ(RecentSource::create({0.1}, kStart, {{1, 0, 0.5}}, &token).error().message, "cancelled");
}

TEST(RecentSource, WritesItsStatisticsInOrder) {
  std::vector<RecentRecord> records{{1, 0, 0.5}, {2, 0, 0.6}, {2, 1, 0.05}};
  // The capacity statistic measures the allocated room, not the three records in use. Moving the
  // vector keeps its buffer, so 8 slots of 16 bytes, 128 bytes, must be reported.
  records.reserve(8);
  auto source = RecentSource::create({0.1, 0.1}, kStart, std::move(records), nullptr);
  ASSERT_TRUE(source.ok());
  const std::string text = source->json();
  EXPECT_EQ(text.find(' '), std::string::npos);
  // The ordered variant keeps the keys as written; the plain json type would sort them and hide a
  // changed order.
  const auto json = nlohmann::ordered_json::parse(text);
  std::vector<std::string> keys;
  for (const auto& item : json.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "recent_source_rows", "recent_source_entries", "recent_source_records",
                      "recent_record_capacity_bytes", "recent_resident_array_capacity_bytes",
                      "recent_group_index_build_capacity_bytes", "recent_group_index_capacity_bytes",
                      "recent_group_scratch_capacity_bytes", "recent_group_touched_capacity_bytes",
                      "recent_construction_arrays_peak_upper_bytes", "recent_finalize_ns",
                      "recent_grouped_aggregation_ns"}));
  EXPECT_EQ(json["recent_source_rows"], 2);
  // Three records give two entries, because 0.05 for context 2 and word 1 does not exceed the
  // prior of 0.1.
  EXPECT_EQ(json["recent_source_entries"], 2);
  EXPECT_EQ(json["recent_source_records"], 3);
  EXPECT_EQ(json["recent_record_capacity_bytes"], 16 * 8);
  // The batch build uses no scratch array and no grouped aggregation, so those fields are written
  // as 0 and not left out.
  EXPECT_EQ(json["recent_group_scratch_capacity_bytes"], 0);
  EXPECT_EQ(json["recent_grouped_aggregation_ns"], 0);
  EXPECT_GE(json["recent_construction_arrays_peak_upper_bytes"].get<std::uint64_t>(),
            json["recent_resident_array_capacity_bytes"].get<std::uint64_t>());
}

// Only a row with a raised value takes part in the ordering. Context 4 may follow 10 because
// nothing was recorded for it, but a second row for 10 with a raised value is refused: contexts
// must strictly increase. Word 3 at 0.5 merely equals its prior and raises nothing.
TEST(GroupedRecentSource, ClosesRowsOfTheWordsItTouched) {
  auto builder =
      GroupedRecentSource::create({0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5}, kStart, 40, 56, nullptr);
  ASSERT_TRUE(builder.ok());
  ASSERT_TRUE(builder->record(7, 0.9).ok());
  ASSERT_TRUE(builder->record(7, 0.9).ok());
  ASSERT_TRUE(builder->record(3, 0.5).ok());
  ASSERT_TRUE(builder->finish_row(10, nullptr).ok());
  // Nothing raised: no row, and its context is not ordered.
  ASSERT_TRUE(builder->finish_row(4, nullptr).ok());
  ASSERT_TRUE(builder->record(2, 0.8).ok());
  EXPECT_EQ(builder->finish_row(10, nullptr).error().message, "recent source groups not increasing");
}

TEST(GroupedRecentSource, FinishesWithStatistics) {
  auto builder =
      GroupedRecentSource::create({0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5}, kStart, 40, 56, nullptr);
  ASSERT_TRUE(builder.ok());
  ASSERT_TRUE(builder->record(7, 0.9).ok());
  ASSERT_TRUE(builder->record(7, 0.7).ok());
  ASSERT_TRUE(builder->finish_row(10, nullptr).ok());
  ASSERT_TRUE(builder->record(7, 0.6).ok());
  ASSERT_TRUE(builder->finish_row(11, nullptr).ok());
  // finish consumes the builder, so it is called on an rvalue and the builder is not used again.
  auto source = std::move(*builder).finish(nullptr);
  ASSERT_TRUE(source.ok()) << source.error().message;
  EXPECT_EQ(entries(source->row(10)), (std::vector<RecentEntry>{{7, 0.9}}));
  // The scratch value was reset when row 10 closed.
  EXPECT_EQ(entries(source->row(11)), (std::vector<RecentEntry>{{7, 0.6}}));
  EXPECT_EQ(source->uppers()[7], 0.9);
  const RecentStatistics& stats = source->statistics();
  EXPECT_EQ(stats.records, 3u);
  EXPECT_EQ(stats.group_index_capacity_bytes, 40u);
  EXPECT_EQ(stats.group_index_build_capacity_bytes, 56u);
  // One double for each of the 8 words of the vocabulary.
  EXPECT_EQ(stats.group_scratch_capacity_bytes, 64u);
  EXPECT_EQ(stats.record_capacity_bytes, 0u);
  EXPECT_EQ(stats.finalize_ns, 0u);
  // The peak has to cover at least the scratch array and the index build together, 64 + 56 = 120
  // bytes.
  EXPECT_GE(stats.construction_arrays_peak_upper_bytes, 8 * 8 + 56u);
}

TEST(GroupedRecentSource, RefusesAnOpenRowAtTheEndAndBadRecords) {
  auto builder = GroupedRecentSource::create({0.5, 0.5}, kStart, 0, 0, nullptr);
  ASSERT_TRUE(builder.ok());
  EXPECT_EQ(builder->record(2, 0.9).error().message, "recent source word outside vocabulary");
  EXPECT_EQ(builder->record(1, NAN).error().message, "domain_error: nonfinite operation/certificate");
  // The two refused records leave the builder usable, and this one opens the row that finish then
  // complains about.
  ASSERT_TRUE(builder->record(1, 0.9).ok());
  EXPECT_EQ(std::move(*builder).finish(nullptr).error().message, "recent source final group not closed");

  ImeQueryToken token;
  token.cancel();
  EXPECT_EQ(GroupedRecentSource::create({0.5}, kStart, 0, 0, &token).error().message, "cancelled");
}

// Fed row by row in context order, the grouped builder gives the rows and
// maxima that the batch build gives for the same records.
TEST(GroupedRecentSource, AgreesWithTheBatchBuild) {
  std::mt19937_64 rng(7105);
  for (int trial = 0; trial < 300; ++trial) {
    const std::uint32_t vocabulary = 1 + static_cast<std::uint32_t>(rng() % 12);
    std::vector<double> prior(vocabulary);
    for (double& p : prior) p = static_cast<double>(rng() % 10) / 20;
    // The ordered map visits the contexts in increasing order, as finish_row requires, while
    // records keeps the random order for the batch build.
    std::map<std::uint32_t, std::vector<std::pair<std::uint32_t, double>>> by_context;
    std::vector<RecentRecord> records;
    const int count = static_cast<int>(rng() % 40);
    for (int i = 0; i < count; ++i) {
      const auto context = static_cast<std::uint32_t>(rng() % 6);
      const auto word = static_cast<std::uint32_t>(rng() % vocabulary);
      // Priors and values both lie on a grid of 1/20, so values equal to a prior and repeated
      // maxima turn up often, which is where the two builds could disagree.
      const double value = static_cast<double>(rng() % 20) / 20;
      records.push_back({context, word, value});
      by_context[context].emplace_back(word, value);
    }
    auto batch = RecentSource::create(prior, kStart, records, nullptr);
    auto builder = GroupedRecentSource::create(prior, kStart, 0, 0, nullptr);
    ASSERT_TRUE(batch.ok() && builder.ok());
    for (const auto& [context, row] : by_context) {
      for (const auto& [word, value] : row) ASSERT_TRUE(builder->record(word, value).ok());
      // Rows in which no value beats its prior are closed too; neither build may list their
      // contexts.
      ASSERT_TRUE(builder->finish_row(context, nullptr).ok());
    }
    auto grouped = std::move(*builder).finish(nullptr);
    ASSERT_TRUE(grouped.ok());
    EXPECT_TRUE(std::ranges::equal(batch->contexts(), grouped->contexts()));
    EXPECT_TRUE(std::ranges::equal(batch->offsets(), grouped->offsets()));
    EXPECT_TRUE(std::ranges::equal(batch->entries(), grouped->entries()));
    EXPECT_TRUE(std::ranges::equal(batch->uppers(), grouped->uppers()));
    EXPECT_EQ(batch->statistics().records, grouped->statistics().records);
  }
}

}  // namespace
}  // namespace ime::proof_recent
