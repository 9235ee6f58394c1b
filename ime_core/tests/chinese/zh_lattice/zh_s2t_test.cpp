#include "chinese/zh_lattice/zh_s2t.h"

#include <gtest/gtest.h>

namespace ime::zh_lattice {
namespace {

TEST(ZhS2T, ConvertsByLongestMatchLeftToRight) {
  const auto parsed = ZhS2T::parse("中国\t中國\n国\t國\n");
  EXPECT_EQ(parsed.table.convert("中国国"), "中國國");
  EXPECT_EQ(parsed.table.convert("我的中国"), "我的中國");
  EXPECT_EQ(parsed.table.longest(), 2u);
  EXPECT_EQ(parsed.table.convert(""), "");
}

TEST(ZhS2T, NeverRescansAReplacement) {
  const auto parsed = ZhS2T::parse("a\tb\nb\tc\n");
  EXPECT_EQ(parsed.table.convert("ab"), "bc");
}

TEST(ZhS2T, LaterForwardLineWinsFirstBackwardLineWins) {
  const auto parsed = ZhS2T::parse("干\t乾\n干\t幹\n台\t臺\n苔\t臺\n");
  EXPECT_EQ(parsed.accepted, 4u);
  EXPECT_EQ(parsed.table.convert("干"), "幹");
  EXPECT_EQ(parsed.table.convert("苔台"), "臺臺");
  EXPECT_EQ(parsed.table.to_simplified("臺"), "台");
  EXPECT_EQ(parsed.table.size(), 3u);
}

TEST(ZhS2T, ToSimplifiedUsesSingleCharacterLinesOnly) {
  const auto parsed = ZhS2T::parse("中国\t中國\n发\t發\n");
  EXPECT_EQ(parsed.table.to_simplified("中國發"), "中國发");
  EXPECT_EQ(parsed.table.to_simplified("abc"), "abc");
  EXPECT_EQ(parsed.table.to_simplified(""), "");
  EXPECT_EQ(parsed.table.to_simplified("發\xff"), "发\xff") << "undecodable bytes pass through";
  EXPECT_EQ(parsed.table.convert("\xff发"), "\xff發");
}

TEST(ZhS2T, SkipsLinesWithoutTwoFieldsAndIgnoresExtraFields) {
  const auto parsed = ZhS2T::parse("无tab\n\t國\n国\t\n国\t國\textra\r\n\n");
  EXPECT_EQ(parsed.accepted, 1u);
  EXPECT_EQ(parsed.skipped, 4u);
  EXPECT_EQ(parsed.table.convert("国"), "國");
}

TEST(ZhS2T, EmptyTableLeavesTextUnchanged) {
  const auto parsed = ZhS2T::parse("");
  EXPECT_TRUE(parsed.table.empty());
  EXPECT_EQ(parsed.table.convert("中国"), "中国");
  EXPECT_EQ(parsed.table.to_simplified("中國"), "中國");
}

}  // namespace
}  // namespace ime::zh_lattice
