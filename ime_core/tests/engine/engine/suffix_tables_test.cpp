/*
 * Loads small suffix files into engines with tiny lexicons and checks which rows are kept, how
 * they are ordered and what is derived from them. The suffix table comes first, because chains and
 * suffix codes refer to its entries; codes also need a loaded transliteration index. Each load
 * reports how many rows it took and skipped, and the results are then read from the engine's
 * suffix assets.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/engine/engine.h"
#include "engine/engine/engine_fixture.h"

namespace ime::engine {
namespace {

using testing::LanguageFolder;

// U+202F, the narrow no-break space, takes three bytes in UTF-8 but counts as one character, so
// this followed by one letter is a two-character suffix.
const std::string kNnbsp = "\u202F";

TEST(SuffixRaw, TakesLexiconWordsWithValid32BitCounts) {
  LanguageFolder folder;
  Engine engine = folder.shell("mvf", {{"a", 1}, {"b", 1}, {"c", 1}, {"d", 1}});
  // Three rows are taken: a with its plus sign, and d twice, once with a carriage return at the
  // end. The row with a third column, the count 2^32, the unknown word zz and the row starting
  // with # are skipped.
  const auto load = engine.load_suffix_raw(
      folder.write("mvf_suffix_raw.tsv", "a\t+7\nb\t7\tx\nc\t4294967296\nzz\t1\n#a\t1\nd\t3\r\nd\t4\n"));
  ASSERT_TRUE(load.ok());
  EXPECT_EQ(load->taken, 3u);
  EXPECT_EQ(load->skipped, 4u);
  const auto& raw = engine.assets().suffixes.suffix_raw;
  // Counts are keyed by word id, so a is 0 and d is 3, and the two rows of d share one key.
  EXPECT_EQ(raw.size(), 2u);
  EXPECT_EQ(raw.at(0), 7u);
  EXPECT_EQ(raw.at(3), 4u) << "a later row replaces the count";
}

// Conditions in the affix-rule notation, matched at the stem's end.
TEST(SuffixCondition, MatchesTheEndOfTheStem) {
  struct Case {
    const char* condition;
    const char* stem;
    bool met;
  };
  // A condition is compared character by character with the end of the stem. For "[^дт]ь" and
  // "морь" the ь matches and р is neither д nor т, so it is met. A condition longer than the stem
  // fails, as does an unclosed bracket, and an empty one accepts the stem.
  const Case cases[] = {
      {"", "ном", true},        {".", "ном", true},      {"м", "ном", true},     {"а", "ном", false},
      {"[^аэ]", "ном", true},   {"[^мн]", "ном", false}, {"[дтм]", "ном", true}, {"[^дт]ь", "морь", true},
      {"[^р]ь", "морь", false}, {"ом", "ном", true},     {"нома", "ом", false},  {"[аб", "ном", false},
      {"[^аэ]", "", false},     {".м", "м", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(stem_meets(c.condition, c.stem), c.met) << c.condition << " " << c.stem;
}

// The seventh column is the stem condition; the text order finds suffixes by
// their beginning, and the longest suffix bounds a split.
TEST(SuffixTable, ReadsStemConditionsAndIndexesTexts) {
  LanguageFolder folder;
  Engine engine = folder.shell("mn_cyrl", {{"а", 1}});
  const auto load = engine.load_suffix_table(
      folder.write("t.tsv", "аар\t\tback\t\t5\t1\t[^а]\nа\t\tback\t\t9\t1\tа\nын\t\tback\t\t7\n"));
  ASSERT_TRUE(load.ok());
  const SuffixTables& t = engine.assets().suffixes;
  // Entries are ordered by falling count, 9, 7, 5, not by their place in the file.
  EXPECT_EQ(t.suffix_entries[0], (SuffixEntry{"а", Harmony::kBack, 9, "а"}));
  EXPECT_EQ(t.suffix_entries[2], (SuffixEntry{"аар", Harmony::kBack, 5, "[^а]"}));
  EXPECT_EQ(t.suffix_entries[1].condition, "");
  std::vector<std::string_view> by_text;
  // The text order holds positions in suffix_entries, here 0, 2, 1, so it is valid only for that
  // order of entries.
  for (const std::uint32_t i : t.entries_by_text) by_text.push_back(t.suffix_entries[i].text);
  EXPECT_EQ(by_text, (std::vector<std::string_view>{"а", "аар", "ын"}));
  // Length is counted in characters: аар has three, though it takes six bytes.
  EXPECT_EQ(t.longest_suffix, 3u);
}

TEST(SuffixTable, SortsEntriesBuildsMapTotalAndCompletions) {
  LanguageFolder folder;
  Engine engine = folder.shell("mvf", {{"a", 1}});
  // masc and hard read as back, fem and soft as front. Names match exactly, so "Front" and "back "
  // with its space give no harmony, yet their rows are kept. A sixth column of "0" keeps zz out of
  // the completions, while "00" does not do so for yy.
  const std::string rows =
      "# comment\t\tback\t\t100\n"
      "xa\t\tmasc\t\t5\n"
      "xa\t\tfem\t\t9\n"
      "b\t\tFront\t\t9\n"
      "yy\t\tsoft\t\t3\t00\n"
      "zz\t\thard\t\t3\t0\n"
      "q\t\tback\t\n" +
      kNnbsp + "e\t\tback \t\t1\n";
  const auto load = engine.load_suffix_table(folder.write("t.tsv", rows));
  ASSERT_TRUE(load.ok());
  EXPECT_EQ(load->taken, 6u);
  EXPECT_EQ(load->skipped, 1u);
  const EngineAssets& a = engine.assets();
  // Entries view their texts: the expected ones outlive the comparison.
  const std::string e = kNnbsp + "e";
  // Equal counts are ordered by text, so b precedes xa at 9 and yy precedes zz at 3.
  const std::vector<SuffixEntry> expected = {{"b", Harmony::kNone, 9},  {"xa", Harmony::kFront, 9},
                                             {"xa", Harmony::kBack, 5}, {"yy", Harmony::kFront, 3},
                                             {"zz", Harmony::kBack, 3}, {e, Harmony::kNone, 1}};
  EXPECT_EQ(a.suffixes.suffix_entries, expected);
  // 9 + 9 + 5 + 3 + 3 + 1 = 30: both xa rows count here, although the map holds that text once.
  EXPECT_EQ(a.suffixes.suffix_total, 30u);
  EXPECT_EQ(a.suffixes.suffix_map.size(), 5u);
  const SuffixEntry& xa = a.suffixes.suffix_entries[*a.suffixes.suffix_map.entry_of("xa")];
  EXPECT_EQ(xa.count, 5u) << "the last entry in sorted order wins";
  EXPECT_EQ(xa.harmony, Harmony::kBack);
  EXPECT_FALSE(a.suffixes.suffix_map.contains("x"));
  // Two-character suffixes only, "zz" excluded by its "0"; longest first, then rank.
  EXPECT_EQ(a.suffixes.suffix_completions, (std::vector<std::string_view>{"xa", "xa", "yy", e}));
}

TEST(SuffixTable, EmptyFileGivesTotalOneAndMissingFileChangesNothing) {
  LanguageFolder folder;
  Engine engine = folder.shell("mvf", {{"a", 1}});
  // A missing file is no error and leaves the total at 0, whereas a file that was read but held no
  // rows sets it to 1.
  ASSERT_TRUE(engine.load_suffix_table(folder.path("missing.tsv")).ok());
  EXPECT_EQ(engine.assets().suffixes.suffix_total, 0u);
  const auto load = engine.load_suffix_table(folder.write("empty.tsv", ""));
  ASSERT_TRUE(load.ok());
  EXPECT_TRUE(load->read);
  EXPECT_EQ(engine.assets().suffixes.suffix_total, 1u);
  EXPECT_TRUE(engine.assets().suffixes.suffix_map.empty());
}

TEST(SuffixTable, TotalSaturatesInsteadOfWrappingBelowACount) {
  LanguageFolder folder;
  Engine engine = folder.shell("mvf", {{"a", 1}});
  ASSERT_TRUE(
      engine
          .load_suffix_table(folder.write("t.tsv", "xa\t\tback\t\t5\nyb\t\tfront\t\t18446744073709551615\n"))
          .ok());
  EXPECT_EQ(engine.assets().suffixes.suffix_entries.size(), 2u);
  // Plain 64-bit addition of 5 and 2^64 - 1 would wrap to 4, less than either count.
  EXPECT_EQ(engine.assets().suffixes.suffix_total, std::numeric_limits<std::uint64_t>::max());
}

TEST(SuffixCodes, NeedSuffixTableAndTransliterationAndBucketFirst64Pairs) {
  LanguageFolder folder;
  Engine engine = folder.shell("mvf", {{"a", 1}});
  std::string table;
  std::string codes;
  // Numbers from 100 to 199 have equal width, so text order and numeric order agree.
  for (int i = 0; i < 100; ++i) {
    const std::string suffix = "s" + std::to_string(100 + i);
    table += suffix + "\t\tback\t\t1\n";
    codes += suffix + "\tab\n";
  }
  codes += "s100\tb\nnot_a_suffix\tab\nshort\n";
  const auto code_file = folder.write("codes.tsv", codes);
  // Loading codes too early succeeds but stores nothing, so the same file must be loaded again
  // once both the table and the transliteration are there.
  ASSERT_TRUE(engine.load_suffix_translit(code_file).ok());
  EXPECT_TRUE(engine.assets().suffixes.suffix_codes.empty()) << "no suffix table yet";
  ASSERT_TRUE(engine.load_suffix_table(folder.write("table.tsv", table)).ok());
  ASSERT_TRUE(engine.load_suffix_translit(code_file).ok());
  EXPECT_TRUE(engine.assets().suffixes.suffix_codes.empty()) << "empty transliteration index";

  ASSERT_TRUE(engine.load_translit(folder.write("mvf_translit.tsv", "a\ta\n")).ok());
  const auto load = engine.load_suffix_translit(code_file);
  ASSERT_TRUE(load.ok());
  // The 100 generated rows and the second code of s100 are taken; the unknown suffix and the row
  // without a code are skipped.
  EXPECT_EQ(load->taken, 101u);
  EXPECT_EQ(load->skipped, 2u);
  const auto bucket = engine.suffix_code_bucket("a");
  ASSERT_EQ(bucket.size(), 64u);
  EXPECT_EQ(bucket.front(), "s100");
  EXPECT_EQ(bucket.back(), "s163");
  EXPECT_EQ(engine.suffix_code_bucket("b"), (std::vector<std::string>{"s100"}));
  EXPECT_TRUE(engine.suffix_code_bucket("c").empty());
  // The empty prefix matches all 101 pairs and is cut at 64 as well.
  EXPECT_EQ(engine.suffix_code_bucket("").size(), 64u);
}

TEST(SuffixChains, KeepRowsOfKnownSuffixesSortedByCount) {
  LanguageFolder folder;
  Engine engine = folder.shell("mvf", {{"a", 1}});
  ASSERT_TRUE(
      engine.load_suffix_table(folder.write("t.tsv", "x\t\tback\t\t1\ny\t\tfem\t\t5\nz\t\tback\t\t5\n"))
          .ok());
  // Of the five rows two are kept and two are counted as skipped, so one is in neither count.
  const auto load = engine.load_suffix_chain(folder.write("c.tsv", "x\tz\nx\ty\n#x\ty\nx\tnope\nx\n"));
  ASSERT_TRUE(load.ok());
  EXPECT_EQ(load->taken, 2u);
  EXPECT_EQ(load->skipped, 2u);
  const SuffixTables& t = engine.assets().suffixes;
  const auto chain = t.suffix_chains.find("x");
  ASSERT_TRUE(chain);
  std::vector<SuffixEntry> followers;
  // A chain stores positions in suffix_entries. Although z comes first in the file, y leads,
  // because both have count 5 and the text decides.
  for (std::size_t i = 0; i < chain->size(); ++i) followers.push_back(t.suffix_entries[(*chain)[i]]);
  const std::vector<SuffixEntry> expected = {{"y", Harmony::kFront, 5}, {"z", Harmony::kBack, 5}};
  EXPECT_EQ(followers, expected);
  EXPECT_EQ(t.suffix_chains.size(), 1u);
}

}  // namespace
}  // namespace ime::engine
