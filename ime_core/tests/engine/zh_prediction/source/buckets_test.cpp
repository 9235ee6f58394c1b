/*
 * Checks the per-character probability intervals that a source gives for the character following a
 * typed prefix. Each case pairs an evidence id and a context with exact hand-computed masses, and
 * the returned interval must enclose each one. The counters are read around every call, so the
 * tests also fix what a successful, an empty and a failed question add to them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gmpxx.h>

#include "base/query_token.h"
#include "engine/zh_prediction/source/factor_fixture.h"

namespace ime::zh_prediction::source::testing {
namespace {

class BucketsTest : public FactorTest {};

TEST_F(BucketsTest, AddTheUnigramLevelToTheRowAndEvidenceMass) {
  struct Bucket {
    char32_t character;
    mpq_class mass;
  };
  struct Case {
    const char* name;
    std::uint64_t evidence;
    Context context;
    std::string prefix;
    std::vector<Bucket> buckets;
  };
  // The table is built inside the test because neutral, personal and extra() have values only
  // after SetUp has run. For the empty prefix the four masses sum to 1: 10/60 + 4/60 + (30 +
  // 14)/60 + 2/60.
  const std::vector<Case> cases = {
      // The row's 1/2 to 你, and 1/2 × the first-character masses / 30.
      {"every first character",
       neutral,
       {std::nullopt, kNi},
       "",
       {{U'中', {1, 6}}, {U'人', {1, 15}}, {U'你', {11, 15}}, {U'好', {1, 30}}}},
      // 1/4 + 1/2 × 7/30 and 1/4 + 1/2 × 1/30.
      {"after a prefix", neutral, {std::nullopt, kNi}, "你", {{U'们', {4, 15}}, {U'好', {11, 30}}}},
      // After 人 nothing is left for the unigram level: 中文 gets no bucket.
      {"a zero unigram weight", neutral, {std::nullopt, kRen}, "中", {{U'国', 1}}},
      {"no extension and no evidence word", neutral, {std::nullopt, kNi}, "好", {}},
      {"only an evidence word", personal, {std::nullopt, kNi}, "朋", {{U'友', extra(kPengyou)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // This must be a copy: stats() hands out a live reference, and the differences below need the
    // old values.
    const SourceStats before = source->stats();
    const Result<std::map<char32_t, Interval>> buckets =
        source->buckets(c.evidence, c.context, c.prefix, std::nullopt, nullptr);
    ASSERT_TRUE(buckets.ok()) << buckets.error().message;
    ASSERT_EQ(buckets->size(), c.buckets.size());
    // The map iterates by ascending code point, so each case has to list its buckets in that
    // order.
    auto bucket = buckets->begin();
    for (const Bucket& expected : c.buckets) {
      EXPECT_EQ(bucket->first, expected.character);
      mpq_class mass = expected.mass;
      mass.canonicalize();
      EXPECT_TRUE(encloses(bucket->second, fraction(mass)));
      ++bucket;
    }
    const SourceStats& after = source->stats();
    EXPECT_EQ(after.bucket_calls - before.bucket_calls, 1u);
    // An empty answer still counts as one result; it only adds no items and no payload.
    EXPECT_EQ(after.bucket_results - before.bucket_results, 1u);
    EXPECT_EQ(after.bucket_result_items - before.bucket_result_items, c.buckets.size());
    EXPECT_EQ(after.bucket_result_payload_bytes - before.bucket_result_payload_bytes, 40 * c.buckets.size());
  }
}

TEST_F(BucketsTest, CountTheCallButNoResultOnFailure) {
  ImeQueryToken token;
  token.cancel();
  const Result<std::map<char32_t, Interval>> cancelled =
      source->buckets(neutral, {std::nullopt, kNi}, "你", std::nullopt, &token);
  ASSERT_FALSE(cancelled.ok());
  EXPECT_EQ(cancelled.error().message, "cancelled");
  // row_count() is one past the last issued evidence id.
  const Result<std::map<char32_t, Interval>> unknown =
      source->buckets(source->catalog().row_count(), {std::nullopt, kNi}, "你", std::nullopt, nullptr);
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.error().message, "invalid_evidence_id");
  EXPECT_EQ(source->stats().bucket_calls, 2u);
  EXPECT_EQ(source->stats().bucket_results, 0u);
}

}  // namespace
}  // namespace ime::zh_prediction::source::testing
