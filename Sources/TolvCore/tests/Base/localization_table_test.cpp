#include "TolvCore/Base/localization_table.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace tolv::core {
namespace {

TEST(LocalizationTable, ParsesRowsSkippingBlankLinesAndEmptyCells) {
  const auto table = LocalizationTable::parse("key\tzh\ten\n\nb\t乙\t\n\na\t甲\tA\textra");
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table.keys(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(*table.row("a"), (LocalizationTable::Row{{"zh", "甲"}, {"en", "A"}}));
  EXPECT_EQ(*table.row("b"), (LocalizationTable::Row{{"zh", "乙"}}));
  EXPECT_EQ(table.row("c"), nullptr);
}

TEST(LocalizationTable, TrailingNewlineAndBlankLinesChangeNothing) {
  const auto plain = LocalizationTable::parse("key\tzh\na\t甲\nb\t乙");
  const auto padded = LocalizationTable::parse("key\tzh\n\na\t甲\n\n\nb\t乙\n");
  EXPECT_EQ(plain.keys(), padded.keys());
  EXPECT_EQ(*plain.row("b"), *padded.row("b"));
}

TEST(LocalizationTable, BackslashNIsALineBreakAndNothingElseIsEscaped) {
  const auto table = LocalizationTable::parse("key\tzh\ten\na\tone\\ntwo\ttab\\t\\\\x\r");
  EXPECT_EQ(table.row("a")->at("zh"), "one\ntwo");
  EXPECT_EQ(table.row("a")->at("en"), "tab\\t\\\\x\r");
}

TEST(LocalizationTable, LaterRowsAndRepeatedColumnsWin) {
  const auto table = LocalizationTable::parse("key\tzh\tzh\na\tfirst\tsecond\na\tthird\t");
  EXPECT_EQ(*table.row("a"), (LocalizationTable::Row{{"zh", "third"}}));
}

// The shipped table: eight columns, ascending keys, one placeholder count per row.
TEST(LocalizationTable, ShippedTableIsWellFormed) {
  std::ifstream in(TOLV_TEST_LOCALIZATION_TABLE, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::istringstream lines(text.str());
  std::string line;
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_EQ(line, "key\tzh\ten\tbo\tmvf\tmn_cyrl\tug\tkk_arab");
  std::string previous;
  while (std::getline(lines, line)) {
    SCOPED_TRACE(line);
    ASSERT_EQ(std::count(line.begin(), line.end(), '\t'), 7);
    EXPECT_EQ(line.find('\r'), std::string::npos);
    const auto key = line.substr(0, line.find('\t'));
    EXPECT_LT(previous, key);
    previous = key;
    std::set<std::size_t> placeholders;
    std::istringstream cells(line.substr(key.size() + 1));
    std::string cell;
    while (std::getline(cells, cell, '\t')) {
      if (cell.empty()) continue;
      std::size_t count = 0;
      for (auto at = cell.find("%@"); at != std::string::npos; at = cell.find("%@", at + 2)) ++count;
      placeholders.insert(count);
    }
    EXPECT_LE(placeholders.size(), 1u);
  }
}

}  // namespace
}  // namespace tolv::core
