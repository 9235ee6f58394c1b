/*
 * Checks is_chinese_char and is_chinese_text against chosen code points, ICU's character data and
 * the range table itself. One test proves that kChineseCharRanges is sorted with gaps; the
 * neighbour checks and the linear scan after it rely on that. The scan then compares the lookup
 * with the table over the whole Unicode range.
 */
#include "text/chinese_char.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <cstdint>

#include "text/chinese_char_ranges.h"

namespace ime {
namespace {

TEST(ChineseChar, AnswersTheBoundaryCases) {
  struct Case {
    char32_t c;
    bool chinese;
  };
  // Range ends are paired with their outer neighbours: 0x39D1 is in and 0x39D2 is out, while
  // 0x3007 stands alone between two refusals. 0xFFFFFFFF lies past the last Unicode code point and
  // must still give false.
  const Case cases[] = {
      {0x3007, true},   {0x3006, false},   {0x3008, false},     {0x4E00, true},  {0x9FFF, true},
      {0x4DFF, false},  {0xA000, false},   {0x3400, false},     {0x3447, true},  {0x39D0, true},
      {0x39D1, true},   {0x39D2, false},   {0x20000, false},    {0x20164, true}, {0x2CE93, true},
      {0x2CE94, false}, {0x10FFFF, false}, {0xFFFFFFFF, false}, {'a', false},    {'7', false},
      {0xFF10, false},  {0xFF19, false},   {0x3002, false},     {0, false},      {0x4D13, true},
      {0x4D19, true},   {0x4D12, false},   {0x4D1A, false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_chinese_char(c.c), c.chinese) << std::hex << std::uint32_t(c.c);
}

TEST(ChineseChar, TableIsSortedDisjointAndCoversTheStatedCount) {
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < kChineseCharRanges.size(); ++i) {
    const auto& range = kChineseCharRanges[i];
    ASSERT_LE(range.first, range.last);
    if (i > 0) {
      // The + 1 demands a gap: a range ending at 5 followed by one starting at 6 fails, since the
      // two should be one range.
      ASSERT_LT(kChineseCharRanges[i - 1].last + 1, range.first) << "ranges touch or overlap at " << i;
    }
    // Both ends are inclusive, hence the + 1.
    total += range.last - range.first + 1;
  }
  EXPECT_EQ(kChineseCharRanges.size(), 244u);
  EXPECT_EQ(total, 21266u);
}

// Every code point of the table is an ideograph of the Han script per ICU, and
// the test agrees with the table at and around every range end.
TEST(ChineseChar, EveryRangeHoldsOnlyHanIdeographsPerIcu) {
  for (const auto& range : kChineseCharRanges) {
    for (char32_t c = range.first; c <= range.last; ++c) {
      const auto cp = static_cast<UChar32>(c);
      ASSERT_TRUE(u_hasBinaryProperty(cp, UCHAR_IDEOGRAPHIC)) << std::hex << std::uint32_t(c);
      // ICU functions return early when the status passed in already holds a failure, so it starts
      // afresh for each code point.
      UErrorCode status = U_ZERO_ERROR;
      ASSERT_EQ(uscript_getScript(cp, &status), USCRIPT_HAN) << std::hex << std::uint32_t(c);
      ASSERT_TRUE(U_SUCCESS(status));
      ASSERT_TRUE(is_chinese_char(c));
    }
    // Holds only because ranges never touch; otherwise the neighbour could belong to the next
    // range.
    EXPECT_FALSE(is_chinese_char(range.first - 1));
    EXPECT_FALSE(is_chinese_char(range.last + 1));
  }
}

TEST(ChineseChar, AgreesWithALinearScanForEveryCodePoint) {
  std::size_t next = 0;  // first range not yet passed
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    while (next < kChineseCharRanges.size() && kChineseCharRanges[next].last < c) ++next;
    const bool expected = next < kChineseCharRanges.size() && kChineseCharRanges[next].first <= c;
    // Asserts on a mismatch only, and FAIL leaves the test at the first one.
    if (is_chinese_char(c) != expected) FAIL() << std::hex << std::uint32_t(c);
  }
}

TEST(ChineseChar, TextIsChineseWhenEveryCharacterIs) {
  EXPECT_TRUE(is_chinese_text(""));
  EXPECT_TRUE(is_chinese_text("\u4E16\u754C\u3007"));
  EXPECT_TRUE(is_chinese_text("\U0002CE93"));
  EXPECT_FALSE(is_chinese_text("\u4E16a"));
  EXPECT_FALSE(is_chinese_text("\u4E16\x1F\u754C"));
  EXPECT_FALSE(is_chinese_text("\u4E16\u3002"));
  // The first two bytes of an ideograph alone do not decode.
  EXPECT_FALSE(is_chinese_text(std::string_view("\u4E16", 2)));
}

}  // namespace
}  // namespace ime
