/*
 * Feeds small overlay texts to the parser and checks the entries, indexes and counts that come
 * back. Most tests run a table of cases through one loop, with SCOPED_TRACE naming the case that
 * failed. Paths hold their spelling lists behind shared pointers, so helpers copy them into plain
 * nested vectors before comparing, and another helper builds paths from such vectors. Later tests
 * call the building blocks directly: path merging, word keys, token splitting and the cancellable
 * form of the parser.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/sha256.h"
#include "data/overlay/overlay.h"
#include "mongolian_text.h"

namespace ime::overlay {
namespace {

using Positions = std::vector<std::vector<std::string>>;

// Dereferences every position, so that a comparison looks at the spellings. Comparing two CodePath
// values directly would compare pointers, and equal lists from separate parses would differ.
Positions positions(const CodePath& path) {
  Positions out;
  for (const Spellings& position : path) out.push_back(*position);
  return out;
}

std::vector<Positions> all_paths(const OverlayEntry& entry) {
  std::vector<Positions> out;
  for (const CodePath& path : entry.paths) out.push_back(positions(path));
  return out;
}

// The reverse of positions(): every position gets a freshly allocated list, so merge_path is
// tested on lists that share nothing.
CodePath path_of(const Positions& spec) {
  CodePath path;
  for (const auto& spellings : spec) path.push_back(std::make_shared<const std::vector<std::string>>(spellings));
  return path;
}

TEST(OverlayParse, IdentityIsTheDigestOfTheWholeTextAndNothingElseDependsOnComments) {
  const std::string text = "北京\tbei jing\t500\n上海\tshang hai\n";
  const ParsedOverlay a = parse("wp1", "zh", text);
  const ParsedOverlay b = parse("wp1", "zh", text);
  const ParsedOverlay commented = parse("wp1", "zh", "# a comment\n" + text);
  EXPECT_EQ(a.overlay.sha256, sha256(text));
  EXPECT_EQ(a.overlay.sha256, b.overlay.sha256);
  EXPECT_NE(a.overlay.sha256, commented.overlay.sha256);
  // The extra comment line changes the digest but must leave the entries, paths, index and counts
  // as they were.
  for (const ParsedOverlay* other : {&b, &commented}) {
    ASSERT_EQ(other->overlay.entries.size(), 2u);
    EXPECT_EQ(other->overlay.entries[0].word, "北京");
    EXPECT_EQ(all_paths(other->overlay.entries[1]), all_paths(a.overlay.entries[1]));
    ASSERT_EQ(other->overlay.code_index.size(), a.overlay.code_index.size());
    for (std::size_t i = 0; i < a.overlay.code_index.size(); ++i) {
      EXPECT_EQ(other->overlay.code_index[i].spelling, a.overlay.code_index[i].spelling);
    }
    // The first count is the number of distinct words held, the second the number of skipped
    // lines. The comment line adds to neither.
    EXPECT_EQ(other->counts, (OverlayCounts{2, 0}));
  }
}

// A line starting with '#' is a header if it holds a tab; its key=value fields begin after the
// first tab. The caller's "wp1" must survive even id=other, because the id is how the caller finds
// the overlay again.
TEST(OverlayParse, HeaderFieldsFollowTheirRulesAndNeverChangeTheCallersId) {
  struct Case {
    const char* name;
    std::string text;
    std::string lang;
    std::string overlay_name;
    std::uint32_t version;
  };
  // A bad version gives 0 instead of keeping an earlier one: version=5 followed by an empty
  // version ends at 0. 4294967296 is 2^32, one past the largest 32-bit value, so it gives 0 too.
  // Lang starts as the caller's "latin", and an empty lang= does replace it.
  const Case cases[] = {
      {"all four keys", "#\tid=other\tversion=3\tlang=zh\tname=Places\n", "zh", "Places", 3},
      {"the label before the first tab is free", "# id=x\tversion=9\n", "latin", "", 9},
      {"no tab: a comment", "# version=4\n", "latin", "", 0},
      {"empty id keeps the caller's", "#x\tid=\n", "latin", "", 0},
      {"version not a number", "#x\tversion=abc\n", "latin", "", 0},
      {"empty version", "#x\tversion=5\n#x\tversion=\n", "latin", "", 0},
      {"plus sign", "#x\tversion=+7\n", "latin", "", 7},
      {"too large", "#x\tversion=4294967296\n", "latin", "", 0},
      {"empty lang and name apply", "#x\tlang=\tname=\n", "", "", 0},
      {"trimmed, last wins", "#\t lang = mn_cyrl \n#\tname= A \tname=B\tversion=1\n", "mn_cyrl", "B", 1},
      {"case matters", "#\tLang=zh\tVERSION=3\n", "latin", "", 0},
      {"fields without '='", "#\tzh\tversion\n", "latin", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ParsedOverlay parsed = parse("wp1", "latin", c.text);
    EXPECT_EQ(parsed.overlay.id, "wp1");
    EXPECT_EQ(parsed.overlay.lang, c.lang);
    EXPECT_EQ(parsed.overlay.name, c.overlay_name);
    EXPECT_EQ(parsed.overlay.version, c.version);
    EXPECT_EQ(parsed.counts, (OverlayCounts{0, 0})) << "header lines are counted nowhere";
  }
}

// The language is known for certain only after the last line, so the final keys must be made under
// it. Under "zh" the key would stay "London Bridge"; under "latin" it is lowered, and its initials
// become "lb". The word index is sorted by key, which puts the second line first.
TEST(OverlayParse, AHeaderAfterTheEntriesStillSetsTheirLanguage) {
  const ParsedOverlay parsed = parse("wp1", "zh", "Paris\nLondon Bridge\n#\tlang=latin\n");
  EXPECT_EQ(parsed.overlay.lang, "latin");
  ASSERT_EQ(parsed.overlay.word_index.size(), 2u);
  EXPECT_EQ(parsed.overlay.word_index[0].key, "london bridge");
  EXPECT_EQ(parsed.overlay.word_index[1].key, "paris");
  EXPECT_TRUE(parsed.overlay.abbrev_index.contains("lb"));
}

// Columns are word, code and weight, and further ones are ignored. A missing or blank weight means
// 1000, whereas an unusable one skips the whole line.
TEST(OverlayParse, EntryLinesKeepOrSkipByWordAndWeight) {
  // The length limit counts characters, not bytes: 200 of these take 600 bytes in UTF-8 and are
  // still accepted.
  const std::string two_hundred = [] {
    std::string word;
    for (int i = 0; i < 200; ++i) word += "字";
    return word;
  }();
  struct Case {
    const char* name;
    std::string line;
    bool kept;
    std::uint32_t weight;
  };
  // Two kinds of large weight differ: 300000000 fits in 32 bits and is lowered to 100000000, but
  // 5000000000 does not fit and loses the line.
  const Case cases[] = {
      {"zero weight", "北京\tbei jing\t0", false, 0},
      {"negative weight", "北京\tbei jing\t-5", false, 0},
      {"weight not a number", "北京\tbei jing\tx", false, 0},
      {"weight beyond 32 bits", "北京\tbei jing\t5000000000", false, 0},
      {"weight lowered to the cap", "北京\tbei jing\t300000000", true, 100'000'000},
      {"no weight column", "北京\tbei jing", true, 1000},
      {"empty weight column", "北京\tbei jing\t", true, 1000},
      {"blank weight column", "北京\tbei jing\t  ", true, 1000},
      {"plus sign and fourth column", "北京\tbei jing\t+7\tignored", true, 7},
      {"word only", "北京", true, 1000},
      {"empty word", "\tbei jing\t5", false, 0},
      {"white-space word", "\u3000 \tbei", false, 0},
      {"200 characters", two_hundred, true, 1000},
      {"201 characters", two_hundred + "字", false, 0},
      {"space then number sign is a word", " #x\tid=a", true, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ParsedOverlay parsed = parse("wp1", "zh", c.line + "\n");
    EXPECT_EQ(parsed.counts, (OverlayCounts{c.kept ? 1u : 0u, c.kept ? 0u : 1u}));
    // The count check above does not stop the test when it fails, so the emptiness test keeps
    // entries[0] from reading past the end.
    if (c.kept && !parsed.overlay.entries.empty()) {
      EXPECT_EQ(parsed.overlay.entries[0].weight, c.weight);
    }
  }
  // The leading space means the line does not start with '#', so it is an entry. The word is
  // trimmed to "#x", and "id=a" is read as its code.
  const ParsedOverlay hash_word = parse("wp1", "zh", " #x\tid=a\n");
  ASSERT_EQ(hash_word.overlay.entries.size(), 1u);
  EXPECT_EQ(hash_word.overlay.entries[0].word, "#x");
  EXPECT_EQ(all_paths(hash_word.overlay.entries[0]), (std::vector<Positions>{{{"id=a"}}}));
}

// In the code column '|' separates alternatives, white space or apostrophes separate positions,
// and '/' separates spellings of one position.
TEST(OverlayParse, CodeColumnBuildsPathsFromAlternativesTokensAndSpellings) {
  struct Case {
    const char* name;
    const char* code;
    std::vector<Positions> paths;
  };
  // Alternatives with equally many positions merge position by position, so "a b|c d" becomes one
  // path that also accepts "a d". Different lengths make separate paths, and a fifth length is
  // dropped. In "bèi jing" the first position loses its one spelling, so the whole alternative
  // goes instead of shrinking to "jing". Of the 18 letters a to r, the first 16 stay.
  const Case cases[] = {
      {"two alternatives", "zhong guo|zhongguo/zg", {{{"zhong"}, {"guo"}}, {{"zhongguo", "zg"}}}},
      {"lowered duplicates and non-ASCII dropped", "Bei/BEI/bèi jing", {{{"bei"}, {"jing"}}}},
      {"a token without spelling voids its alternative", "bèi jing", {}},
      {"apostrophes and white space separate", "xi'an\u3000ren", {{{"xi"}, {"an"}, {"ren"}}}},
      {"empty spellings and alternatives", "|a//b| |", {{{"a", "b"}}}},
      {"a leading slash leaves one spelling", "a /b", {{{"a"}, {"b"}}}},
      {"same length merges", "a b|c d", {{{"a", "c"}, {"b", "d"}}}},
      {"at most four paths", "a|b c|d e f|g h i j|k l m n o", {{{"a"}}, {{"b"}, {"c"}}, {{"d"}, {"e"}, {"f"}},
                                                              {{"g"}, {"h"}, {"i"}, {"j"}}}},
      {"at most sixteen spellings",
       "a/b/c/d/e/f/g/h/i/j/k/l/m/n/o/p/q/r",
       {{{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p"}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ParsedOverlay parsed = parse("wp1", "zh", std::string("北京\t") + c.code + "\n");
    // A code that yields no path does not cost the word its entry.
    ASSERT_EQ(parsed.overlay.entries.size(), 1u);
    EXPECT_EQ(all_paths(parsed.overlay.entries[0]), c.paths);
  }
}

// Four lines give two entries and no skipped line. The weights 300, 900 and 100 leave the highest,
// 900. The first and third lines both have two positions and merge into one path, while "beijing"
// has one position and stays a path of its own.
TEST(OverlayParse, RepeatedWordsMergeIntoOneEntry) {
  const ParsedOverlay parsed =
      parse("wp1", "zh", "北京\tbei jing\t300\n北京\tbeijing\t900\n北京\tbj/bei jing/ping\t100\n上海\n");
  EXPECT_EQ(parsed.counts, (OverlayCounts{2, 0}));
  ASSERT_EQ(parsed.overlay.entries.size(), 2u);
  const OverlayEntry& beijing = parsed.overlay.entries[0];
  EXPECT_EQ(beijing.weight, 900u);
  EXPECT_EQ(all_paths(beijing), (std::vector<Positions>{{{"bei", "bj"}, {"jing", "ping"}}, {{"beijing"}}}));
  // The primary code joins the first spelling of every position in the first path, so the merge
  // must append new spellings behind the old ones. A word without paths has an empty primary code.
  EXPECT_EQ(beijing.primary_code(), "bei jing");
  EXPECT_EQ(parsed.overlay.entries[1].primary_code(), "");
}

TEST(OverlayParse, MergePathStopsAtSixteenSpellingsAndFourPaths) {
  std::vector<CodePath> paths;
  // Starts with one empty position, so fifteen[0] exists before the loop fills it with a to o.
  Positions fifteen = {{}};
  for (char c = 'a'; c < 'a' + 15; ++c) fifteen[0].push_back(std::string(1, c));
  merge_path(paths, path_of(fifteen));
  // With 15 spellings held, x takes the last place, y finds none, and a is already there.
  merge_path(paths, path_of({{"x", "y", "a"}}));
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(paths[0][0]->size(), 16u) << "one more spelling fits, the rest is dropped";
  EXPECT_EQ(paths[0][0]->back(), "x");
  // Paths of two, three and four positions fill places two to four. The five-position path then
  // finds no room, and the empty one adds nothing, so the last path still has four positions.
  merge_path(paths, path_of({{"a"}, {"b"}}));
  merge_path(paths, path_of({{"a"}, {"b"}, {"c"}}));
  merge_path(paths, path_of({{"a"}, {"b"}, {"c"}, {"d"}}));
  merge_path(paths, path_of({{"a"}, {"b"}, {"c"}, {"d"}, {"e"}}));
  merge_path(paths, path_of({}));
  EXPECT_EQ(paths.size(), 4u);
  EXPECT_EQ(paths.back().size(), 4u);
}

// A carriage return left in place would end up in the last column, here the weight "5". The blank
// line counts as neither kept nor skipped, and the last line needs no line feed.
TEST(OverlayParse, LinesEndAtLineFeedsWithTheirCarriageReturnsDropped) {
  const ParsedOverlay crlf = parse("wp1", "zh", "北京\tbei jing\t5\r\n\r\n上海\tshang hai\r\r\n广州\tguang zhou");
  ASSERT_EQ(crlf.overlay.entries.size(), 3u);
  EXPECT_EQ(crlf.overlay.entries[0].weight, 5u);
  EXPECT_EQ(all_paths(crlf.overlay.entries[1]), (std::vector<Positions>{{{"shang"}, {"hai"}}}));
  EXPECT_EQ(crlf.overlay.entries[2].word, "广州");
  EXPECT_EQ(crlf.counts, (OverlayCounts{3, 0}));
}

// With the mark in front, the line does not begin with '#' and so sets no version. It becomes an
// entry whose word is the mark plus '#', with "version=3" in the code column. The digest covers
// the mark as well.
TEST(OverlayParse, AByteOrderMarkStaysInTheTextAndTheFirstLine) {
  const ParsedOverlay parsed = parse("wp1", "zh", "\xEF\xBB\xBF#\tversion=3\n");
  EXPECT_EQ(parsed.overlay.version, 0u);
  ASSERT_EQ(parsed.overlay.entries.size(), 1u);
  EXPECT_EQ(parsed.overlay.entries[0].word, "\xEF\xBB\xBF#");
  EXPECT_EQ(parsed.overlay.sha256, sha256(std::string_view("\xEF\xBB\xBF#\tversion=3\n")));
}

// Under "bo" the tsheg U+0F0B splits the word into two syllables, whose first letters form the
// abbreviation. Under "zh" the same text is one token, and a single token gets no initials.
TEST(OverlayParse, WordKeysAndInitialsFollowTheLanguage) {
  const std::string tashi = "\u0F56\u0F40\u0FB2\u0F0B\u0F64\u0F72\u0F66";  // བཀྲ་ཤིས
  const ParsedOverlay bo = parse("wp1", "bo", tashi + "\n");
  EXPECT_TRUE(bo.overlay.abbrev_index.contains("\u0F56\u0F64"));
  EXPECT_TRUE(parse("wp1", "zh", tashi + "\n").overlay.abbrev_index.empty()) << "one token elsewhere";

  EXPECT_EQ(word_key("latin", "Paris"), "paris");
  // The last letter is lowered to U+03C2 because it ends the word, so lowering has to see the
  // whole word and not one character at a time.
  EXPECT_EQ(word_key("mn_cyrl", "ΟΔΟΣ"), "\u03BF\u03B4\u03BF\u03C2") << "a final sigma takes its final form";
  EXPECT_EQ(word_key("zh", "ABC"), "ABC");
  const ParsedOverlay latin = parse("wp1", "latin", "Paris\nNew York\n");
  EXPECT_EQ(latin.overlay.word_index[1].key, "paris");
  ASSERT_TRUE(latin.overlay.abbrev_index.contains("ny"));
  // The abbreviation index stores entry numbers in text order: "New York" is entry 1, although
  // "new york" sorts first in the word index.
  EXPECT_EQ(latin.overlay.abbrev_index.at("ny"), std::vector<std::uint32_t>{1});
}

// Runs of separators, and separators at either end, give no empty tokens. U+3000 and U+2028 count
// as white space.
TEST(OverlayParse, TokensSplitAtWhiteSpaceApostrophesAndForTibetanTheTsheg) {
  using Tokens = std::vector<std::string_view>;
  EXPECT_EQ(tokens_of("zh", "  xi'an \u3000 ren\u2028x''y"), (Tokens{"xi", "an", "ren", "x", "y"}));
  EXPECT_EQ(tokens_of("bo", "a\u0F0Bb"), (Tokens{"a", "b"}));
  EXPECT_EQ(tokens_of("zh", "a\u0F0Bb"), (Tokens{"a\u0F0Bb"}));
  EXPECT_EQ(tokens_of("zh", " ' "), Tokens{});
}

// Under "mvf" the word itself supplies the spellings "sain" and "sayin", and "saiin" from the code
// column is added behind them. The second line repeats the word without a code and must not double
// anything.
TEST(OverlayParse, TraditionalMongolianWordsGetTheirTransliterationPathFirst) {
  const std::string sain = testing::text("SA A I NA");
  const ParsedOverlay parsed = parse("wp1", "mvf", sain + "\tsaiin\n" + sain + "\n");
  ASSERT_EQ(parsed.overlay.entries.size(), 1u);
  EXPECT_EQ(all_paths(parsed.overlay.entries[0]), (std::vector<Positions>{{{"sain", "sayin", "saiin"}}}));
  EXPECT_TRUE(parse("wp1", "zh", sain + "\n").overlay.entries[0].paths.empty());
}

// Compares addresses, not contents: both words have the positions "bei" and "jing", and each list
// must exist once in memory for the two entries to point at.
TEST(OverlayParse, EqualSpellingListsAreHeldOnce) {
  const ParsedOverlay parsed = parse("wp1", "zh", "北京\tbei jing\n背景\tbei jing\n");
  const auto& entries = parsed.overlay.entries;
  EXPECT_EQ(entries[0].paths[0][0].get(), entries[1].paths[0][0].get());
  EXPECT_EQ(entries[0].paths[0][1].get(), entries[1].paths[0][1].get());
}

// The code index has one item for each spelling in the first position of a path, so the first word
// appears under both "zhong" and "chong". Equal spellings are ordered by entry number, here 0
// before 2.
TEST(OverlayParse, IndexesAreSortedAndListEveryFirstSpellingAndHead) {
  const ParsedOverlay parsed = parse("wp1", "zh", "重庆\tzhong/chong qing\n北京\tbei jing|bj\n中\tzhong\n");
  const Overlay& overlay = parsed.overlay;
  std::vector<std::string> spellings;
  for (const CodeIndexItem& item : overlay.code_index) spellings.push_back(item.spelling);
  EXPECT_EQ(spellings, (std::vector<std::string>{"bei", "bj", "chong", "zhong", "zhong"}));
  EXPECT_EQ(overlay.code_index[3].entry, 0u);
  EXPECT_EQ(overlay.code_index[4].entry, 2u);
  // The key pairs the number of positions with the first character of a first spelling; the value
  // names entry and path. "bj" is a one-position path, so it is absent here and reachable through
  // the code index.
  EXPECT_EQ(overlay.head_index.at({2, U'c'}), (std::vector<PathRef>{{0, 0}}));
  EXPECT_EQ(overlay.head_index.at({2, U'z'}), (std::vector<PathRef>{{0, 0}}));
  EXPECT_EQ(overlay.head_index.at({2, U'b'}), (std::vector<PathRef>{{1, 0}}));
  EXPECT_FALSE(overlay.head_index.contains({1, U'b'})) << "single positions are not listed";
}

TEST(OverlayParse, TheEntryLimitSkipsNewWordsButStillMergesKnownOnes) {
  std::string text;
  // The bound is inclusive, which makes one word more than the limit; that last word is the one
  // counted as skipped.
  for (std::size_t i = 0; i <= kMaxEntries; ++i) text += "w" + std::to_string(i) + "\n";
  // Arrives when the entry list is full, yet raises the weight of w7 from the default 1000 to
  // 5000, because a known word needs no new place.
  text += "w7\tseven\t5000\n";
  const ParsedOverlay parsed = parse("wp1", "latin", text);
  EXPECT_EQ(parsed.counts, (OverlayCounts{kMaxEntries, 1}));
  EXPECT_EQ(parsed.overlay.entries[7].weight, 5000u);
  EXPECT_EQ(parsed.overlay.entries.back().word, "w199999");
}

// The same text parses before the cancel, so the failure afterwards comes from the token. Empty
// text fails too, so the check cannot depend on there being a line to read.
TEST(OverlayParse, ACancelledTokenYieldsNothing) {
  ImeQueryToken token;
  EXPECT_TRUE(parse_controlled("wp1", "zh", "北京\tbei jing\n", &token).ok());
  token.cancel();
  EXPECT_FALSE(parse_controlled("wp1", "zh", "北京\tbei jing\n", &token).ok());
  EXPECT_FALSE(parse_controlled("wp1", "zh", "", &token).ok());
}

}  // namespace
}  // namespace ime::overlay
