/*
 * Checks the personal evidence row by building rows from word and count pairs and comparing the
 * results bit for bit with an exact rational oracle. The oracle sums the counts in GMP and rounds
 * that sum once through MPFR, so the row's total must not depend on the order in which entries
 * arrive. The other tests follow an entry through refusal, zero dropping and masking, and then
 * into the smoothed probability, which mixes the visible count with a prior weight. Rows derived
 * from another row are expected to share its counts and differ only in condition and masks.
 */
#include "certified/zh_personal_evidence/evidence_row.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "certified/zh_personal_evidence/exact_sum_oracle.h"

namespace ime::zh_personal_evidence {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;
using Entries = std::vector<std::pair<std::string, double>>;

const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
// This is 2^-1074, the unit in which the row keeps its mass, so a count of kSmallest adds exactly
// one to it.
const double kSmallest = std::numeric_limits<double>::denorm_min();

// Comparing bit patterns allows no tolerance and tells 0.0 from -0.0, which operator== treats as
// equal.
std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// Names each count by its index, so equal counts stay separate entries instead of colliding on one
// word.
Entries words_for(const std::vector<double>& counts) {
  Entries entries;
  for (std::size_t i = 0; i < counts.size(); ++i) entries.emplace_back("w" + std::to_string(i), counts[i]);
  return entries;
}

Result<ZhEvidenceRow> row_of(const Entries& entries, ZhMaskSet masks = {},
                             const ImeQueryToken* token = nullptr) {
  return ZhEvidenceRow::create(Unconditioned{}, entries, std::move(masks), token);
}

// The fraction of 7/3 has no finite binary form: its hex digits repeat as A, and rounding to
// nearest raises the last one to B.
TEST(ZhEvidenceRow, PriorWeightIsSevenThirds) { EXPECT_EQ(bits(kPersonalPriorWeight), 0x4002AAAAAAAAAAABu); }

TEST(ZhEvidenceRow, TotalIsTheExactSumRoundedOnce) {
  struct Case {
    const char* name;
    std::vector<double> counts;
    double evidence;
  };
  const Case cases[] = {
      {"0.1 + 0.2", {0.1, 0.2}, 0.30000000000000004},
      {"2^53 + 1 ties to the even 2^53", {9007199254740992.0, 1.0}, 9007199254740992.0},
      {"2^53 + 3 ties up to 2^53 + 4", {9007199254740992.0, 3.0}, 9007199254740996.0},
      {"1 + the smallest subnormal", {1.0, kSmallest}, 1.0},
      {"subnormals add exactly", {kSmallest, kSmallest, kSmallest}, 3 * kSmallest},
      {"the largest subnormal and its ulp become the smallest normal",
       {std::bit_cast<double>(std::uint64_t{0x000FFFFFFFFFFFFF}), kSmallest},
       std::numeric_limits<double>::min()},
      {"zeros are dropped", {0.0, -0.0, 2.5}, 2.5},
      {"nothing", {}, 0.0},
      {"the largest finite double alone",
       {std::numeric_limits<double>::max()},
       std::numeric_limits<double>::max()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto row = row_of(words_for(c.counts));
    ASSERT_TRUE(row.ok()) << row.error().message;
    const mpq_class exact = testing::exact_sum(c.counts);
    // The mass is exactly the sum, in units of 2^-1074.
    EXPECT_EQ(mpq_class(row->mass()) / (mpq_class(mpz_class(1) << 1074)), exact);
    // The oracle rounds the exact sum independently of the row. The row must match both this
    // result and the value written in the table, so a mistake in either source of expectation
    // shows up.
    const auto nearest = testing::nearest_double(exact);
    ASSERT_TRUE(nearest);
    EXPECT_EQ(bits(row->posterior().evidence()), bits(*nearest));
    EXPECT_EQ(bits(row->posterior().evidence()), bits(c.evidence));
    EXPECT_EQ(row->posterior().prior(), kPersonalPriorWeight);
  }
}

TEST(ZhEvidenceRow, RandomCountsInAnyOrderMatchTheExactRational) {
  std::mt19937_64 rng(31);
  std::uniform_int_distribution<int> exponent(-1074, 1000);
  std::uniform_real_distribution<double> mantissa(0.5, 1.0);
  // As raw bits, 1 to 2^52 - 1 are exactly the positive subnormals: the exponent field stays zero
  // and the value is never 0.0.
  std::uniform_int_distribution<std::uint64_t> raw_subnormal(1, (std::uint64_t{1} << 52) - 1);
  for (int round = 0; round < 200; ++round) {
    std::vector<double> counts;
    const int n = 1 + static_cast<int>(rng() % 12);
    const int spread = static_cast<int>(rng() % 3);
    for (int i = 0; i < n; ++i) {
      // Spread 0 gives subnormals only, 1 gives exponents from -60 to 59, and 2 halves the drawn
      // exponent to between -537 and 500. Twelve counts below 2^500 stay far under the largest
      // finite double, so the sum cannot overflow and the oracle must have an answer.
      if (spread == 0)
        counts.push_back(std::bit_cast<double>(raw_subnormal(rng)));
      else if (spread == 1)
        counts.push_back(std::ldexp(mantissa(rng), static_cast<int>(rng() % 120) - 60));
      else
        counts.push_back(std::ldexp(mantissa(rng), exponent(rng) / 2));
    }
    const mpq_class exact = testing::exact_sum(counts);
    const auto nearest = testing::nearest_double(exact);
    ASSERT_TRUE(nearest);
    // Hash maps of different bucket counts yield the entries in other orders.
    for (const std::size_t buckets : {1u, 13u, 97u}) {
      std::unordered_map<std::string, double> map(buckets);
      for (const auto& entry : words_for(counts)) map.insert(entry);
      const auto row = ZhEvidenceRow::create(Unconditioned{}, map, {}, nullptr);
      ASSERT_TRUE(row.ok()) << row.error().message;
      EXPECT_EQ(bits(row->posterior().evidence()), bits(*nearest));
    }
  }
}

TEST(ZhEvidenceRow, RefusesBadCountsAndTargets) {
  struct Case {
    const char* name;
    Entries entries;
    const char* message;
  };
  const Case cases[] = {
      {"negative", {{"a", 1.0}, {"b", -1.0}}, kPersonalCount},
      {"not a number", {{"a", 1.0}, {"b", kNan}}, kPersonalCount},
      {"infinite", {{"a", 1.0}, {"b", kInf}}, kPersonalCount},
      {"empty word", {{"", 1.0}}, kPersonalTarget},
      {"separator in the word",
       {{"a\x1f"
         "b",
         1.0}},
       kPersonalTarget},
      {"the first failing entry decides", {{"", 1.0}, {"b", kNan}}, kPersonalTarget},
      {"overflow of the total", {{"a", 1.0e308}, {"b", 1.0e308}}, kPersonalMassOverflow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto row = row_of(c.entries);
    ASSERT_FALSE(row.ok());
    EXPECT_EQ(row.error().message, c.message);
  }
  // A zero count never reaches the target test.
  const auto zeros = row_of({{"", 0.0}, {"a\x1f", -0.0}, {"b", 2.0}});
  ASSERT_TRUE(zeros.ok());
  EXPECT_THAT(zeros->counts(), ElementsAre(Pair("b", 2.0)));
}

TEST(ZhEvidenceRow, CancelledTokenStopsBeforeEntriesAndAfterTheLast) {
  ImeQueryToken token;
  token.cancel();
  // The empty list has no entry at which the token could be noticed, so the cancellation check
  // must not depend on there being one.
  for (const Entries& entries : {Entries{}, Entries{{"a", 1.0}}}) {
    const auto row = row_of(entries, {}, &token);
    ASSERT_FALSE(row.ok());
    EXPECT_EQ(row.error().message, "cancelled");
  }
}

TEST(ZhEvidenceRow, MasksHideCountsButKeepTheTotal) {
  const auto row = row_of({{"a", 1.0}, {"b", 2.0}, {"c", 3.0}}, {"b"});
  ASSERT_TRUE(row.ok());
  // raw_count looks past the mask while count applies it. The evidence stays 1 + 2 + 3 = 6, so
  // hiding b does not hand its share to the other words.
  EXPECT_EQ(row->raw_count("b"), 2.0);
  EXPECT_EQ(row->count("b"), 0.0);
  EXPECT_EQ(row->count("c"), 3.0);
  EXPECT_EQ(row->count("missing"), 0.0);
  EXPECT_EQ(row->posterior().evidence(), 6.0);
  // With w = 7/3 and p = 1/4, the masked b gets (7/12) / (25/3) = 0.07, and c gets (3 + 7/12) /
  // (25/3) = 0.43.
  const double w = kPersonalPriorWeight;
  // (count + w p) / (w + evidence): masking lowers b, others stay.
  EXPECT_EQ(*row->probability("b", 0.25), (0.0 + w * 0.25) / (w + 6.0));
  EXPECT_EQ(*row->probability("c", 0.25), (3.0 + w * 0.25) / (w + 6.0));

  const auto empty = row_of({});
  ASSERT_TRUE(empty.ok());
  // Without evidence the formula reduces to w p / w. Since 0.125 is a power of two, scaling by it
  // is exact and the result can be compared with ==.
  EXPECT_EQ(*empty->probability("a", 0.125), 0.125);
  EXPECT_EQ(empty->count("a"), 0.0);
}

TEST(ZhEvidenceRow, DerivedRowsShareCountsAndPositiveCountsOutliveTheHandle) {
  const auto row = row_of({{"a", 1.0}, {"b", 2.0}, {"c", 3.0}});
  ASSERT_TRUE(row.ok());
  const ZhEvidenceRow derived = row->derived(PreviousWord{"x"}, {"a"});
  // Pointer equality shows that deriving a row does not copy the counts. The new mask belongs to
  // the derived row alone.
  EXPECT_EQ(derived.shared_counts().get(), row->shared_counts().get());
  EXPECT_EQ(derived.mass(), row->mass());
  EXPECT_EQ(derived.condition(), ZhEvidenceCondition(PreviousWord{"x"}));
  EXPECT_FALSE(derived.unconditioned());

  auto shared = std::make_shared<const ZhEvidenceRow>(derived);
  // The local pointer is given up here, so the loop below reads through the returned range alone.
  // The masked a is skipped, which leaves b and c in order.
  const auto positive = ZhEvidenceRow::positive_counts(std::move(shared));
  std::vector<std::string> seen;
  for (const auto& [word, count] : positive) seen.push_back(word);
  EXPECT_THAT(seen, ElementsAre("b", "c"));
}

}  // namespace
}  // namespace ime::zh_personal_evidence
