#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "keymap.h"

namespace tolv::langdata {
namespace {

std::set<std::string> rows_of(const std::string& tsv) {
  std::set<std::string> rows;
  std::istringstream lines(tsv);
  for (std::string line; std::getline(lines, line);)
    if (!line.starts_with('#')) rows.insert(line);
  return rows;
}

// Neighbours on the staggered rows: beside on the same row, above or below
// within one key width; digits and punctuation are no letters.
TEST(Keymap, MapsEachLetterToTheKeysAroundIt) {
  const auto tsv = keymap_from_layout_text(
      R"({"keys": {"w": {"base": "w", "shift": "W"}, "e": {"base": "e", "shift": "E"},
                   "s": {"base": "s"}, "3": {"base": "3"}, "x": {"base": "x"}, "p": {"base": "p"}}})",
      false);
  ASSERT_TRUE(tsv.ok()) << tsv.error().message;
  EXPECT_EQ(rows_of(*tsv),
            (std::set<std::string>{"w\te\t0.5", "e\tw\t0.5", "W\tE\t0.5", "E\tW\t0.5", "w\ts\t0.6",
                                   "s\tw\t0.6", "e\ts\t0.6", "s\te\t0.6", "s\tx\t0.6", "x\ts\t0.6"}));
}

// Tibetan letters stand beside each other stacked as well; vowel slips are
// asked for.
TEST(Keymap, AddsStackedLettersAndVowelSlips) {
  const auto tibetan = keymap_from_layout_text(
      R"({"keys": {"k": {"base": "ག"}, "l": {"base": "ལ"}, "m": {"base": ""}}})", false);
  ASSERT_TRUE(tibetan.ok());
  EXPECT_EQ(rows_of(*tibetan), (std::set<std::string>{"ག\tལ\t0.5", "ལ\tག\t0.5", "ྒ\tླ\t0.5", "ླ\tྒ\t0.5"}));
  const auto latin = keymap_from_layout_text(R"({"keys": {}})", true);
  ASSERT_TRUE(latin.ok());
  EXPECT_EQ(rows_of(*latin).size(), 20u);
  EXPECT_TRUE(rows_of(*latin).contains("e\ta\t0.7"));
  const auto arabic = keymap_from_layout_text(
      R"({"keys": {"j": {"base": "ق", "shift": "ج"}, "k": {"base": "ك"}, ";": {"base": "؛"}}})", false);
  ASSERT_TRUE(arabic.ok());
  EXPECT_EQ(rows_of(*arabic), (std::set<std::string>{"ق\tك\t0.5", "ك\tق\t0.5"}));
  EXPECT_FALSE(keymap_from_layout_text("[1, 2]", false).ok());
  EXPECT_FALSE(keymap_from_layout_text("{\"keys\": ", false).ok());
}

}  // namespace
}  // namespace tolv::langdata
