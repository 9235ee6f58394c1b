/*
 * Checks a lookup table over lines of text, from cutting one line to finding keys among thousands.
 * line_at splits a line into key and value, rank reads a number from the end of the value, and
 * LineIndex folds each key and keeps one line per folded key, chosen by rank. The folds decide
 * which words compete for a place; a query is compared as it is given, so the caller has to fold
 * it first.
 */
#include "engine/inline_mix/line_index.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>

namespace ime::inline_mix {
namespace {

// The largest 32-bit value doubles as the rank of a line without a readable one, so such lines
// lose to every line with a smaller rank.
constexpr std::uint32_t kLastRank = 4294967295u;

TEST(InlineMixLineAt, SplitsKeyAndValueAtTheFirstTab) {
  struct Case {
    const char* name;
    std::string_view text;
    std::uint32_t offset;
    std::string_view key;
    std::string_view value;
  };
  // Offsets count bytes and point at the start of a line: "ai", "AI" and "0" with two tabs and the
  // line feed take 8 bytes, so the second line starts at 8.
  const Case cases[] = {
      {"three fields", "ai\tAI\t0\nnext\n", 0, "ai", "AI\t0"},
      {"second line", "ai\tAI\t0\nnext\tx\n", 8, "next", "x"},
      {"no tab", "plain\nnext\n", 0, "plain", ""},
      {"carriage return stays in the value", "k\tv\r\n", 0, "k", "v\r"},
      {"last line without line feed", "a\n猫\t🐱", 2, "猫", "🐱"},
      {"empty value after the tab", "k\t\n", 0, "k", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Line line = line_at(c.text, c.offset);
    EXPECT_EQ(line.key, c.key);
    EXPECT_EQ(line.value, c.value);
  }
}

TEST(InlineMixRank, ReadsTheLastFieldOrRanksLast) {
  struct Case {
    std::string_view value;
    std::uint32_t rank;
  };
  // The number needs a tab before it within the value and must fill the whole last field. One plus
  // sign is allowed; a minus, a space or a trailing carriage return makes the line rank last.
  // 4294967296 is one too large and also ranks last instead of wrapping to 0.
  const Case cases[] = {
      {"AI\t0", 0},
      {"word\t35", 35},
      {"a\tb\t12", 12},
      {"x\t+7", 7},
      {"x\t4294967295", kLastRank},
      {"x\t4294967294", 4294967294u},
      {"no tab", kLastRank},
      {"🐱 🐈", kLastRank},
      {"x\t", kLastRank},
      {"x\t-5", kLastRank},
      {"x\t+", kLastRank},
      {"x\t-", kLastRank},
      {"x\t++5", kLastRank},
      {"x\t4294967296", kLastRank},
      {"x\t12a", kLastRank},
      {"x\t 12", kLastRank},
      {"x\t10\r", kLastRank},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(rank(c.value), c.rank);
  }
}

TEST(InlineMixLineIndex, TakesNeitherCommentsNorBlankLines) {
  const std::string_view text =
      "# comment\tnot\t0\n"
      "\n"
      "  \t \n"
      "\xE3\x80\x80\n"  // an ideographic space alone
      "plain\n"
      "#\n"
      "k\tv\n"
      " spaced\tkey\n";
  const LineIndex index(text, fold_identity);
  // The three are "plain", "k" and " spaced". A leading space does not make a line blank, and it
  // stays part of the key.
  EXPECT_EQ(index.entry_count(), 3u);
  // A line without a tab is found with an empty value, which differs from the nullopt of an absent
  // key.
  EXPECT_EQ(index.get("plain"), std::optional<std::string_view>(""));
  EXPECT_EQ(index.get("k"), std::optional<std::string_view>("v"));
  EXPECT_EQ(index.get(" spaced"), std::optional<std::string_view>("key"));
  EXPECT_EQ(index.get("# comment"), std::nullopt);
  EXPECT_EQ(index.get("#"), std::nullopt);
  EXPECT_EQ(index.get(""), std::nullopt);
}

TEST(InlineMixLineIndex, SameKeysKeepTheSmallerRankAndTheEarlierOnATie) {
  struct Case {
    const char* name;
    std::string_view text;
    KeyFold fold;
    std::string_view query;
    std::string_view value;
  };
  // Only a strictly smaller rank replaces the line already held. The two emoji lines have no rank,
  // so they tie and the first stays; act, bat and cat all fold to 228, where cat wins with 10
  // against 20 and 35.
  const Case cases[] = {
      {"identity fold keeps the first of unranked lines", "cat\t🐱\ncat\t😺\n", fold_identity, "cat", "🐱"},
      {"identity fold keeps the first of equal ranks", "w\tA\t10\nw\tB\t10\n", fold_identity, "w", "A\t10"},
      {"a smaller rank replaces", "w\tA\t35\nw\tB\t10\n", fold_identity, "w", "B\t10"},
      {"T9: smallest rank of one digit sequence", "act\tact\t20\nbat\tbat\t35\ncat\tcat\t10\n", fold_t9,
       "228", "cat\t10"},
      {"T9: earlier line on equal ranks", "act\tact\t20\nbat\tbat\t10\ncat\tcat\t10\n", fold_t9, "228",
       "bat\t10"},
      {"T9: a later smaller rank wins", "allow\tallow\t35\nalloy\talloy\t20\n", fold_t9, "25569",
       "alloy\t20"},
      {"dual: a and s share a key", "as\tas\t20\nss\tss\t10\n", fold_dual, "aa", "ss\t10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LineIndex index(c.text, c.fold);
    EXPECT_EQ(index.get(c.query), std::optional<std::string_view>(c.value));
  }
}

TEST(InlineMixLineIndex, QueriesMustAlreadyBeFolded) {
  const std::string_view text = "cat\tcat\t10\nhang\thang\t35\n";
  const LineIndex t9(text, fold_t9);
  EXPECT_EQ(t9.get("228"), std::optional<std::string_view>("cat\t10"));
  EXPECT_EQ(t9.get("cat"), std::nullopt) << "letters are no keypad keys";
  EXPECT_EQ(t9.get("22"), std::nullopt) << "a prefix of a key finds nothing";
  EXPECT_EQ(t9.get("2288"), std::nullopt);
  const LineIndex dual(text, fold_dual);
  // The dual fold turns h into g and n into b and leaves a and g alone, so "hang" is stored as
  // "gabg".
  EXPECT_EQ(dual.get("gabg"), std::optional<std::string_view>("hang\t35"));
  EXPECT_EQ(dual.get("hang"), std::nullopt) << "h and n are not their keys' representatives";
}

// The cells are a power of two, at least 8 and at least one and a half times
// the entries, so the load stays at two thirds at most.
TEST(InlineMixLineIndex, SlotCountKeepsTheLoadAtTwoThirdsAtMost) {
  struct Case {
    std::size_t entries;
    std::size_t slots;
  };
  // The sizes sit on both sides of each step: 10 entries need 15 cells and get 16, while 11 need
  // 16.5 and get 32. Likewise 21 need 31.5 and fit in 32, and 22 need 33 and get 64.
  const Case cases[] = {{0, 8}, {1, 8}, {5, 8}, {6, 16}, {10, 16}, {11, 32}, {21, 32}, {22, 64}, {43, 128}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries);
    std::string text = "# header\n";
    for (std::size_t i = 0; i < c.entries; ++i) text += "key" + std::to_string(i) + "\tv\n";
    const LineIndex index(text, fold_identity);
    EXPECT_EQ(index.entry_count(), c.entries);
    EXPECT_EQ(index.slot_count(), c.slots);
    EXPECT_TRUE(std::has_single_bit(index.slot_count()));
    // One and a half times the entries, written in whole numbers so that nothing is rounded: for
    // 21 entries, 64 against 63.
    EXPECT_GE(2 * index.slot_count(), 3 * index.entry_count());
  }
}

// Many keys in few cells collide and wrap around the end of the cells; every
// key must still be found, and absent keys must end at an empty cell.
TEST(InlineMixLineIndex, FindsEveryKeyOfARandomTableAsAMapWould) {
  // A fixed seed repeats the same table on every run with the same standard library, so a failure
  // can be reproduced.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> letter('a', 'z');
  std::uniform_int_distribution<int> length(1, 6);
  std::map<std::string, std::string> expected;
  std::string text;
  for (int line = 0; line < 3000; ++line) {
    std::string key;
    for (int i = length(random); i > 0; --i) key.push_back(static_cast<char>(letter(random)));
    const std::string value = "v" + std::to_string(line);
    // emplace leaves an existing key alone. The index must do the same here, because no value
    // holds a tab and so all lines tie on the last rank. Keys of one or two letters make repeats
    // certain among 3000 lines.
    expected.emplace(key, value);  // the first line of a key stays
    text += key + "\t" + value + "\n";
  }
  const LineIndex index(text, fold_identity);
  for (const auto& [key, value] : expected) {
    ASSERT_EQ(index.get(key), std::optional<std::string_view>(value)) << key;
  }
  // None of these can have been generated: two are seven characters long, and the others hold
  // capitals or a space.
  for (const std::string absent : {"absent1", "ABC", "abcdefg", "a b"}) {
    EXPECT_EQ(index.get(absent), std::nullopt) << absent;
  }
}

TEST(InlineMixLineIndex, AnEmptyTextFindsNothing) {
  const LineIndex index("", fold_identity);
  EXPECT_EQ(index.entry_count(), 0u);
  // Even without entries there are cells, so a lookup has an empty one to stop at. The empty query
  // must not count as a match for it.
  EXPECT_EQ(index.slot_count(), 8u);
  EXPECT_EQ(index.get(""), std::nullopt);
  EXPECT_EQ(index.get("a"), std::nullopt);
}

}  // namespace
}  // namespace ime::inline_mix
