/*
 * Checks the text form of candidates: scores with exactly twelve decimals, and JSON rows with a
 * fixed key order in which unset optional keys are left out.
 */
#include "chinese/zh_lattice/zh_cand.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace ime::zh_lattice {
namespace {

TEST(ZhCand, ScoresHaveTwelveCorrectlyRoundedDecimals) {
  struct Case {
    double score;
    const char* text;
  };
  // The last value has a 5 as its thirteenth decimal, but is stored just below the tie, so it
  // rounds towards zero.
  const Case cases[] = {
      {-3.25, "-3.250000000000"},
      {0.5, "0.500000000000"},
      {0, "0.000000000000"},
      {1e-13, "0.000000000000"},
      // 0.1 is 0.1000000000000000055...: correctly rounded, not truncated.
      {0.1, "0.100000000000"},
      // 2.0000000000005 is stored just above the tie and rounds up.
      {2.0000000000005, "2.000000000001"},
      {1e20, "100000000000000000000.000000000000"},
      {-12.3456789012345, "-12.345678901234"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(score_text(c.score), c.text);
  }
  // The largest double has 309 digits before the point; the point and twelve decimals add 13.
  EXPECT_EQ(score_text(std::numeric_limits<double>::max()).size(), 309u + 13u);
}

TEST(ZhCand, ChineseRowsWriteOptionalKeysInOrder) {
  // The second count is the largest 64-bit value, which a detour through double would change. The
  // 0x1F separator must come out escaped.
  const std::vector<ZhCand> rows{
      {"你好", std::nullopt, std::nullopt, -1.5, 5},
      {"好", "hao",
       "hao\x1F"
       "x",
       2, 18446744073709551615u},
  };
  EXPECT_EQ(
      zh_candidates_json(rows),
      "[{\"w\":\"你好\",\"s\":-1.500000000000,\"n\":5},"
      "{\"w\":\"好\",\"s\":2.000000000000,\"n\":18446744073709551615,\"p\":\"hao\",\"t\":\"hao\\u001fx\"}]");
  EXPECT_EQ(zh_candidates_json({}), "[]");
}

}  // namespace
}  // namespace ime::zh_lattice
