/*
 * Checks the lookups that inline mixing rests on: an English word by keys and layout, a line of
 * emoji by text, the pieces of such a line, and how far keys read as syllables. Most tests use the
 * small fixture tables, where ranks, ties and overrides are known. The last two use the compiled
 * tables, checking their sizes and a few answers.
 */
#include "engine/inline_mix/tables.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "engine/inline_mix/fixture_tables.h"

namespace ime::inline_mix {
namespace {

using testing::fixture_tables;

// Flattens a lookup into one string, so that a hit, its override flag and a miss, shown as "-",
// are covered by a single comparison.
std::string english_of(std::string_view keys, std::uint32_t layout) {
  const auto word = fixture_tables().english(keys, layout);
  if (!word) return "-";
  return std::string(word->display) + (word->override_entry ? " (override)" : "");
}

TEST(InlineMixTables, EnglishLookupUnderEachLayout) {
  struct Case {
    const char* name;
    std::string_view keys;
    std::uint32_t layout;
    std::string_view expected;
  };
  // On T9 several words share their digits: 228 is bat as well as cat, and 2255 is ball as well as
  // call, so rank decides first and the order of the lines second. On layout 2 a key is typed as
  // one fixed letter: h becomes g and n becomes b, which turns hang into gabg and makes the plain
  // spelling a miss.
  const Case cases[] = {
      {"full keyboard", "hang", 0, "hang"},
      {"override shows its own display", "ai", 0, "AI (override)"},
      {"one key is never a word", "a", 0, "-"},
      {"empty keys", "", 0, "-"},
      {"upper case is not a full-keyboard key", "Hang", 0, "-"},
      {"digits are not full-keyboard keys", "228", 0, "-"},
      {"unknown word", "hangs", 0, "-"},
      {"T9: smallest rank, then the earlier line", "228", 1, "bat"},
      {"T9: ball before call on equal ranks", "2255", 1, "ball"},
      {"T9: a smaller rank on a later line", "25569", 1, "alloy"},
      {"T9: override", "65", 1, "OK (override)"},
      {"T9: letters are refused", "cat", 1, "-"},
      {"T9: digits 0 and 1 are no letters' keys", "2280", 1, "-"},
      {"dual: representatives", "act", 2, "act"},
      {"dual: hang typed by its representatives", "gabg", 2, "hang"},
      {"dual: h is not its key's representative", "hang", 2, "-"},
      {"dual: upper case is refused", "ACT", 2, "-"},
      {"layout 3 never gives a word", "hang", 3, "-"},
      {"layout 7 never gives a word", "228", 7, "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(english_of(c.keys, c.layout), c.expected);
  }
}

// Copies the pieces into strings for comparison. A miss gives the single entry "-", which cannot
// be confused with a line holding one empty piece.
std::vector<std::string> emoji_of(std::string_view text) {
  std::vector<std::string> pieces;
  const auto line = fixture_tables().emoji(text);
  if (!line) return {"-"};
  for (const std::string_view piece : *line) pieces.emplace_back(piece);
  return pieces;
}

TEST(InlineMixTables, EmojiLookupLowersOnlyAsciiTexts) {
  EXPECT_EQ(emoji_of("cat"), (std::vector<std::string>{"🐱", "🐈"}));
  EXPECT_EQ(emoji_of("Cat"), (std::vector<std::string>{"🐱", "🐈"}));
  EXPECT_EQ(emoji_of("ZOO"), (std::vector<std::string>{"🦁", "🐘"}));
  EXPECT_EQ(emoji_of("猫"), (std::vector<std::string>{"🐱", "😺"}));
  // This line holds a character instead of an emoji, which lets a plan test put the piece among
  // its candidates.
  EXPECT_EQ(emoji_of("坏"), (std::vector<std::string>{"好"}));
  EXPECT_EQ(emoji_of("Cat猫"), (std::vector<std::string>{"-"})) << "a non-ASCII text is looked up as it is";
  // The keyword must match in full; the beginning of "cat" finds nothing.
  EXPECT_EQ(emoji_of("ca"), (std::vector<std::string>{"-"}));
  EXPECT_EQ(emoji_of(""), (std::vector<std::string>{"-"}));
}

TEST(InlineMixTables, EmojiPiecesSplitAtEverySpace) {
  const auto pieces = [](std::string_view value) {
    std::vector<std::string> out;
    for (const std::string_view piece : EmojiPieces(value)) out.emplace_back(piece);
    return out;
  };
  EXPECT_EQ(pieces("🐱"), (std::vector<std::string>{"🐱"}));
  EXPECT_EQ(pieces("🐱 🐈"), (std::vector<std::string>{"🐱", "🐈"}));
  // Three spaces give four pieces, two of them empty: one between the doubled spaces and one after
  // the last.
  EXPECT_EQ(pieces("🐱  🐈 "), (std::vector<std::string>{"🐱", "", "🐈", ""}));
  // An empty value still yields one piece, the empty string, so a loop over it runs once.
  EXPECT_EQ(pieces(""), (std::vector<std::string>{""}));
}

// The class decides where a plan puts the English word. A readable beginning is not enough for a
// partial reading: "hello" starts with he and still counts as none. Upper case has no reading
// either, so keys have to be lowered before they are classified, or "HaNg" would be placed first
// instead of behind four candidates.
TEST(InlineMixTables, ReadingClassOfKeys) {
  struct Case {
    std::string_view keys;
    std::uint32_t layout;
    ReadingClass expected;
  };
  const Case cases[] = {
      {"hang", 0, ReadingClass::kWhole},  {"xian", 0, ReadingClass::kWhole},
      {"xi'an", 0, ReadingClass::kWhole}, {"ai", 0, ReadingClass::kWhole},
      {"bus", 0, ReadingClass::kPartial}, {"ok", 0, ReadingClass::kPartial},
      {"zh", 0, ReadingClass::kPartial},  {"zoo", 0, ReadingClass::kNone},
      {"hello", 0, ReadingClass::kNone},  {"", 0, ReadingClass::kNone},
      {"ha1", 0, ReadingClass::kNone},    {"HANG", 0, ReadingClass::kNone},
      {"4264", 1, ReadingClass::kWhole},  {"287", 1, ReadingClass::kPartial},
      {"65", 1, ReadingClass::kPartial},  {"25569", 1, ReadingClass::kNone},
      {"bat", 2, ReadingClass::kPartial}, {"act", 2, ReadingClass::kNone},
      {"hang", 3, ReadingClass::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keys) + " on layout " + std::to_string(c.layout));
    EXPECT_EQ(fixture_tables().reading(c.keys, c.layout), c.expected);
  }
}

// The tables compiled into the program: SCOWL's rows and the overrides in
// every English index, each 131,072 cells, and the emoji keywords in 8,192.
TEST(InlineMixTables, CompiledTablesKeepTheirSizesAndLoadFactor) {
  const Tables& shipped = tables();
  for (std::uint32_t layout = 0; layout < 3; ++layout) {
    SCOPED_TRACE(layout);
    // The load is about 0.47. Half the slots, 65536, would hold at most 43690 entries at a load of
    // two thirds, so this is the smallest power of two that fits.
    EXPECT_EQ(shipped.english_index(layout).entry_count(), 61598u);
    EXPECT_EQ(shipped.english_index(layout).slot_count(), 131072u);
  }
  const LineIndex& emoji = shipped.emoji_index();
  EXPECT_EQ(emoji.slot_count(), 8192u);
  // Keeps the load at two thirds or less in whole numbers, without division. Together with the
  // next two checks the entry count must lie between 2731 and 5461.
  EXPECT_GE(2 * emoji.slot_count(), 3 * emoji.entry_count());
  EXPECT_LT(emoji.entry_count(), 8192u * 2 / 3 + 1);
  EXPECT_GT(emoji.entry_count(), 4096u * 2 / 3) << "fewer keywords would fit half the cells";
}

TEST(InlineMixTables, CompiledTablesAnswerTypicalLookups) {
  const Tables& shipped = tables();
  struct Case {
    std::string_view keys;
    std::uint32_t layout;
    std::string_view display;
    bool override_entry;
  };
  // An override may display exactly what was typed, as "hello" does, so the flag cannot be derived
  // from comparing display and keys. The ranks here differ from the fixture's: 228 gives act, not
  // bat.
  const Case cases[] = {
      {"ai", 0, "AI", true},    {"iphone", 0, "iPhone", true}, {"hello", 0, "hello", true},
      {"the", 0, "the", false}, {"24", 1, "AI", true},         {"228", 1, "act", false},
      {"act", 2, "act", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const auto word = shipped.english(c.keys, c.layout);
    ASSERT_TRUE(word);
    EXPECT_EQ(word->display, c.display);
    EXPECT_EQ(word->override_entry, c.override_entry);
  }
  EXPECT_FALSE(shipped.english("ks", 0)) << "words without a vowel are left out";
  EXPECT_TRUE(shipped.emoji("猫"));
  EXPECT_TRUE(shipped.emoji("Love"));
}

}  // namespace
}  // namespace ime::inline_mix
