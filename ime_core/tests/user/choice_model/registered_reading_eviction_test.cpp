/*
 * Fixes the order in which registered readings give way: unprotected before protected, then lower
 * count first, then smaller bytes. The pairwise comparison and the choice from a list are tested
 * on the same data, since the key to evict is the least in that order.
 */
#include "user/choice_model/registered_reading_eviction.h"

#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>

namespace ime::choice_model {
namespace {

using Protected = std::set<std::string>;
using Counts = std::unordered_map<std::string, double>;

TEST(RegisteredReadingEviction, WithoutProtectionOrCountsTheFirstKeyGoes) {
  const std::vector<std::string> keys = {"B", "a", "ab", "b"};
  // Byte order puts capital B (0x42) before a (0x61).
  EXPECT_EQ(registered_reading_to_evict(keys, Protected{}, Counts{}), "B");
  EXPECT_EQ(registered_reading_to_evict(std::vector<std::string>{}, Protected{}, Counts{}), std::nullopt);
}

TEST(RegisteredReadingEviction, RanksProtectionThenCountThenBytes) {
  const Counts counts = {{"low", -1.0}, {"high", 5.0}, {"negzero", -0.0}, {"p1", 3.0}, {"p2", 1.0}};
  const Protected protected_texts = {"p1", "p2"};
  struct Case {
    const char* a;
    const char* b;
    std::strong_ordering expected;
  };
  // A result of less means a is evicted before b. The negzero case shows that counts keep the sign
  // of zero: -0.0 ranks below the +0.0 of a missing count, while by bytes missing would come
  // first.
  const Case cases[] = {
      {"p2", "high", std::strong_ordering::greater},      // protected above any count
      {"p2", "p1", std::strong_ordering::less},           // two protected texts by count
      {"missing", "low", std::strong_ordering::greater},  // no count ranks as +0.0
      {"missing", "high", std::strong_ordering::less},
      {"missing", "negzero", std::strong_ordering::greater},
      {"missing", "other", std::strong_ordering::less},  // equal counts: bytes
      {"ab", "abc", std::strong_ordering::less},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(registered_reading_order(c.a, c.b, protected_texts, counts), c.expected);
  }
  const std::vector<std::string> keys = {"high", "low", "missing", "p1", "p2"};
  // The count -1 lies below the implied 0 of missing, so low goes although high is first by bytes.
  EXPECT_EQ(registered_reading_to_evict(keys, protected_texts, counts), "low");
  const std::vector<std::string> all_protected = {"p1", "p2"};
  EXPECT_EQ(registered_reading_to_evict(all_protected, protected_texts, counts), "p2");
}

}  // namespace
}  // namespace ime::choice_model
