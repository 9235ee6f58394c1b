#include "TolvCore/Base/localization_table.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include <QString>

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

TEST(LocalizationTable, MissingCellsFallBackToChineseThenToTheKey) {
  const auto table = LocalizationTable::parse("key\tzh\ten\tbo\nboth\t甲\tA\t\nenglish\t\tB\nnone\t\t\t");
  struct Case {
    const char* key;
    const char* column;
    const char* expected;
  };
  const Case cases[] = {
      {"both", "en", "A"},           {"both", "bo", "甲"},       {"both", "ug", "甲"},
      {"english", "bo", "english"},  {"english", "en", "B"},    {"none", "zh", "none"},
      {"不存在", "zh", "不存在"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " in " + c.column);
    EXPECT_EQ(table.text(c.key, c.column), c.expected);
  }
}

std::size_t placeholders(const std::string& cell) {
  std::size_t count = 0;
  for (auto at = cell.find("%@"); at != std::string::npos; at = cell.find("%@", at + 2)) ++count;
  return count;
}

// The shipped table: eight filled columns, ascending keys, and one placeholder
// count per row, so a filled-in text never loses or gains an argument in
// another language.
TEST(LocalizationTable, ShippedTableFillsEveryCellWithMatchingPlaceholders) {
  std::ifstream in(TOLV_TEST_LOCALIZATION_TABLE, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::istringstream lines(text.str());
  std::string line;
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_EQ(line, "key\tzh\ten\tbo\tmvf\tmn_cyrl\tug\tkk_arab");
  std::string previous;
  std::map<std::size_t, std::size_t> rowsByPlaceholders;
  std::size_t rows = 0;
  while (std::getline(lines, line)) {
    SCOPED_TRACE(line);
    ++rows;
    EXPECT_EQ(line.find('\r'), std::string::npos);
    std::vector<std::string> cells;
    std::istringstream split(line);
    for (std::string cell; std::getline(split, cell, '\t');) cells.push_back(cell);
    ASSERT_EQ(cells.size(), 8u);
    EXPECT_LT(previous, cells[0]);
    previous = cells[0];
    const std::size_t expected = placeholders(cells[1]);
    for (std::size_t column = 1; column < cells.size(); ++column) {
      EXPECT_FALSE(cells[column].empty()) << "column " << column;
      EXPECT_EQ(placeholders(cells[column]), expected) << "column " << column;
    }
    ++rowsByPlaceholders[expected];
  }
  EXPECT_EQ(rows, 686u);
  // 78 of the settings window's texts and the batch window's page count take
  // one argument; the PDF page line and the font failure line take two.
  EXPECT_EQ(rowsByPlaceholders[1], 79u);
  EXPECT_EQ(rowsByPlaceholders[2], 2u);
  EXPECT_EQ(rowsByPlaceholders.size(), 3u);
}

// The traditional Mongolian texts are written in that script's own spelling:
// a suffix joins its word with the narrow no-break space U+202F, never with a
// hyphen (file names aside), and no consonant but l is written twice in a row,
// as spellings carried over from Cyrillic do ("ᠥᠩᠭᠭᠡ" for "ᠥᠩᠭᠡ").
TEST(LocalizationTable, ShippedTraditionalMongolianKeepsItsOwnSpelling) {
  std::ifstream in(TOLV_TEST_LOCALIZATION_TABLE, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const auto table = LocalizationTable::parse(text.str());
  const auto isLetter = [](char32_t c) { return c >= 0x1820 && c <= 0x18AF; };
  const auto isConsonant = [](char32_t c) { return c >= 0x1828 && c <= 0x1842; };
  std::size_t texts = 0;
  for (const auto& key : table.keys()) {
    const auto* row = table.row(key);
    const auto cell = row->find("mvf");
    ASSERT_NE(cell, row->end()) << key;
    SCOPED_TRACE(key + ": " + cell->second);
    const bool fileName = cell->second.ends_with(".txt") || cell->second.ends_with(".tsv");
    const std::u32string scalars = QString::fromStdString(cell->second).toStdU32String();
    for (std::size_t i = 1; i < scalars.size(); ++i) {
      if (!fileName) {
        EXPECT_FALSE(scalars[i - 1] == U'-' && isLetter(scalars[i])) << "hyphen at " << i;
      }
      EXPECT_FALSE(isConsonant(scalars[i]) && scalars[i] == scalars[i - 1] && scalars[i] != U'\u182F')
          << "doubled consonant at " << i;
    }
    ++texts;
  }
  EXPECT_EQ(texts, 686u);
}

}  // namespace
}  // namespace tolv::core
