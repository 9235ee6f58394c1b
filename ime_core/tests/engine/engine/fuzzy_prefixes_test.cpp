/*
 * Checks the spelling variants an engine offers for a typed prefix: their texts, costs, order and
 * number. A test opens an engine over a tiny lexicon written to a folder, sets the recall flags,
 * which stay with that engine, and then asks fuzzy_prefixes_budget for the list. The list must
 * come out cheapest first, with equal costs in text order. The last test takes the same variants
 * as edits from FuzzyVariants and holds them against that list. The tables of confused letters are
 * checked without an engine.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/engine/confusion_pairs.h"
#include "engine/engine/engine.h"
#include "engine/engine/fuzzy_prefixes.h"
#include "engine_fixture.h"
#include "text/utf8.h"

namespace ime::engine {
namespace {

using confusion_pairs::ConfusionPair;
using testing::LanguageFolder;

// The ten low bits set. A test turns one switch off by masking its bit out of this value.
constexpr std::uint32_t kAllSwitches = 0x3ff;
constexpr std::uint32_t kFuzzy = 0x1;
// Clearing this bit removes doubled letters (0.35), deletions (0.85) and swaps before the end
// (0.9). The swap of the last two letters (0.6) stays, as the insertion test below shows.
constexpr std::uint32_t kEdit = 0x2;

constexpr const char* kNoKeys = "";
// Rows of typed letter, neighbour and cost. The cost is used as it stands: "онэ" gives "энэ" at
// 0.2. A row works one way, so the э of "онэ" does not turn into о.
constexpr const char* kCyrillicKeys = "о\tэ\t0.2\nо\tа\t0.5\n";
// Gives "helo" nine neighbours: two for h, three for e, two for l and two for o. That is more than
// the narrow list has room for, so the same map shows both cuts.
constexpr const char* kLatinKeys =
    "e\tw\t0.5\ne\tr\t0.5\ne\td\t0.6\nl\tk\t0.5\nl\to\t0.6\nh\tg\t0.5\nh\tj\t0.5\no\ti\t0.5\no\tp\t0.5\n";

class FuzzyPrefixes : public ::testing::Test {
 protected:
  // An engine of the language with the key map and, for Latin spellings of
  // traditional Mongolian, a transliteration table.
  Engine open(const std::string& lang, const std::string& keys = kNoKeys) {
    // The one word x matches none of the queries. Variants such as "heelo" are still expected, so
    // a variant need not begin a word of the lexicon.
    Engine engine = Engine::shell(folder_.lexicon(lang, {{"x", 1}}), true);
    if (!keys.empty()) {
      // EXPECT and not ASSERT: a failing ASSERT returns without a value, which does not compile in
      // a function returning an Engine.
      EXPECT_TRUE(engine.load_keymap(folder_.write("keys.tsv", keys)).ok());
    }
    if (lang == "mvf") {
      // The row maps x to itself and so cannot supply the d of "dab" in the mvf case; that one
      // comes from the confusions.
      EXPECT_TRUE(engine.load_translit(folder_.write("translit.tsv", "x\tx\n")).ok());
    }
    return engine;
  }

  // googletest makes a new fixture object for each test, so tests share no files. As a member the
  // folder also outlives the engines local to a test body.
  LanguageFolder folder_;
};

// One query with its settings: edit decides whether the kEdit bit stays set, and wide asks for the
// larger cut.
struct Case {
  const char* name;
  const char* lang;
  const char* query;
  bool edit;
  bool wide;
  const char* keys;
  // Compared as a whole vector, so order and costs count as well as texts.
  std::vector<FuzzyPrefix> expected;
};

TEST_F(FuzzyPrefixes, GoldenVariants) {
  const std::vector<Case> cases = {
      {"mn_cyrl: two letters without edits",
       "mn_cyrl",
       "оу",
       false,
       false,
       kNoKeys,
       {
           {"оү", 0.3},
           {"өу", 0.3},
       }},
      {"mn_cyrl: two letters with edits: doubling, never a deletion or a swap",
       "mn_cyrl",
       "оу",
       true,
       false,
       kNoKeys,
       {
           {"оү", 0.3},
           {"өу", 0.3},
           {"ооу", 0.35},
           {"оуу", 0.35},
       }},
      {"mn_cyrl: the harmony filter drops a neighbour that breaks harmony, not a confusion",
       "mn_cyrl",
       "оно",
       true,
       false,
       kCyrillicKeys,
       {
           {"онө", 0.3},
           {"өно", 0.3},
           {"онно", 0.35},
           {"оноо", 0.35},
           {"ооно", 0.35},
           {"ано", 0.5},
           {"она", 0.5},
           {"оон", 0.6},
           {"но", 0.85},
           {"он", 0.85},
           {"оо", 0.85},
           {"ноо", 0.9},
       }},
      {"mn_cyrl: a query that breaks harmony filters nothing",
       "mn_cyrl",
       "онэ",
       true,
       false,
       kCyrillicKeys,
       {
           {"энэ", 0.2},
           {"өнэ", 0.3},
           {"оне", 0.35},
           {"оннэ", 0.35},
           {"онээ", 0.35},
           {"оонэ", 0.35},
           {"анэ", 0.5},
           {"оэн", 0.6},
           {"нэ", 0.85},
           {"он", 0.85},
           {"оэ", 0.85},
           {"ноэ", 0.9},
       }},
      {"ug: leading hamza and omitted letters",
       "ug",
       "\u0627\u0644",
       false,
       false,
       kNoKeys,
       {
           {"\u0626\u0627\u0644", 0.3},  {"\u06D5\u0644", 0.35},       {"\u0627\u0644\u0626", 0.45},
           {"\u0627\u0644\u0627", 0.45}, {"\u0627\u0644\u0648", 0.45}, {"\u0627\u0644\u0649", 0.45},
           {"\u0627\u0644\u06C6", 0.45}, {"\u0627\u0644\u06C7", 0.45}, {"\u0627\u0644\u06C8", 0.45},
           {"\u0627\u0644\u06D0", 0.45}, {"\u0627\u0644\u06D5", 0.45}, {"\u0627\u0626\u0644", 0.46},
           {"\u0627\u0627\u0644", 0.46}, {"\u0627\u0648\u0644", 0.46}, {"\u0627\u0649\u0644", 0.46},
           {"\u0627\u06C6\u0644", 0.46}, {"\u0627\u06C7\u0644", 0.46}, {"\u0627\u06C8\u0644", 0.46},
           {"\u0627\u06D0\u0644", 0.46}, {"\u0627\u06D5\u0644", 0.46},
       }},
      {"ug: with edits a doubled letter costs less than the same letter omitted",
       "ug",
       "\u0627\u0644",
       true,
       false,
       kNoKeys,
       {
           {"\u0626\u0627\u0644", 0.3},
           {"\u0627\u0627\u0644", 0.35},
           {"\u0627\u0644\u0644", 0.35},
           {"\u06D5\u0644", 0.35},
           {"\u0627\u0644\u0626", 0.45},
           {"\u0627\u0644\u0627", 0.45},
           {"\u0627\u0644\u0648", 0.45},
           {"\u0627\u0644\u0649", 0.45},
           {"\u0627\u0644\u06C7", 0.45},
           {"\u0627\u0626\u0644", 0.46},
           {"\u0627\u0648\u0644", 0.46},
           {"\u0627\u0649\u0644", 0.46},
           {"\u0627\u06C7\u0644", 0.46},
       }},
      {"ug: inner hamza",
       "ug",
       "\u0644\u0627",
       false,
       false,
       kNoKeys,
       {
           {"\u0644\u0626\u0627", 0.3},
           {"\u0644\u06D5", 0.35},
           {"\u0644\u0627\u0626", 0.45},
           {"\u0644\u0627\u0627", 0.45},
           {"\u0644\u0627\u0648", 0.45},
           {"\u0644\u0627\u0649", 0.45},
           {"\u0644\u0627\u06C6", 0.45},
           {"\u0644\u0627\u06C7", 0.45},
           {"\u0644\u0627\u06C8", 0.45},
           {"\u0644\u0627\u06D0", 0.45},
           {"\u0644\u0627\u06D5", 0.45},
           {"\u0644\u0648\u0627", 0.46},
           {"\u0644\u0649\u0627", 0.46},
           {"\u0644\u06C6\u0627", 0.46},
           {"\u0644\u06C7\u0627", 0.46},
           {"\u0644\u06C8\u0627", 0.46},
           {"\u0644\u06D0\u0627", 0.46},
           {"\u0644\u06D5\u0627", 0.46},
       }},
      {"bo: confusions, subjoined forms and a final sa per syllable",
       "bo",
       "\u0F40\u0F72\u0F0B\u0F42",
       true,
       false,
       kNoKeys,
       {
           {"\u0F40\u0F40\u0F72\u0F0B\u0F42", 0.35},
           {"\u0F40\u0F72\u0F0B\u0F0B\u0F42", 0.35},
           {"\u0F40\u0F72\u0F0B\u0F42\u0F42", 0.35},
           {"\u0F40\u0F72\u0F72\u0F0B\u0F42", 0.35},
           {"\u0F41\u0F72\u0F0B\u0F42", 0.35},
           {"\u0F40\u0F72\u0F0B\u0F42\u0F66", 0.4},
           {"\u0F40\u0F72\u0F0B\u0F92", 0.4},
           {"\u0F40\u0F72\u0F66\u0F0B\u0F42", 0.4},
           {"\u0F90\u0F72\u0F0B\u0F42", 0.4},
           {"\u0F40\u0F74\u0F0B\u0F42", 0.5},
           {"\u0F40\u0F72\u0F42\u0F0B", 0.6},
           {"\u0F40\u0F0B\u0F42", 0.85},
           {"\u0F40\u0F72\u0F0B", 0.85},
           {"\u0F40\u0F72\u0F42", 0.85},
           {"\u0F72\u0F0B\u0F42", 0.85},
           {"\u0F40\u0F0B\u0F72\u0F42", 0.9},
           {"\u0F72\u0F40\u0F0B\u0F42", 0.9},
       }},
      {"latin: key-map neighbours cut to 8",
       "latin",
       "helo",
       true,
       false,
       kLatinKeys,
       {
           {"heelo", 0.35},
           {"hello", 0.35},
           {"heloo", 0.35},
           {"hhelo", 0.35},
           {"gelo", 0.5},
           {"heko", 0.5},
           {"heli", 0.5},
           {"help", 0.5},
           {"heol", 0.6},
           {"elo", 0.85},
           {"hel", 0.85},
           {"heo", 0.85},
           {"hlo", 0.85},
           {"ehlo", 0.9},
           {"hleo", 0.9},
       }},
      {"latin: wide keeps 64",
       "latin",
       "helo",
       true,
       true,
       kLatinKeys,
       {
           {"heelo", 0.35}, {"hello", 0.35}, {"heloo", 0.35}, {"hhelo", 0.35}, {"gelo", 0.5},
           {"heko", 0.5},   {"heli", 0.5},   {"help", 0.5},   {"hrlo", 0.5},   {"hwlo", 0.5},
           {"jelo", 0.5},   {"hdlo", 0.6},   {"heoo", 0.6},   {"heol", 0.6},   {"elo", 0.85},
           {"hel", 0.85},   {"heo", 0.85},   {"hlo", 0.85},   {"ehlo", 0.9},   {"hleo", 0.9},
       }},
      {"mvf: Latin spellings and omitted vowels, each text once",
       "mvf",
       "tab",
       true,
       false,
       kNoKeys,
       {
           {"taab", 0.35},
           {"tabb", 0.35},
           {"ttab", 0.35},
           {"dab", 0.4},
           {"taba", 0.45},
           {"tabc", 0.45},
           {"tabe", 0.45},
           {"tabi", 0.45},
           {"tabo", 0.45},
           {"tabq", 0.45},
           {"tabu", 0.45},
           {"tabv", 0.45},
           {"tacb", 0.46},
           {"taeb", 0.46},
           {"taib", 0.46},
           {"taob", 0.46},
           {"taqb", 0.46},
           {"taub", 0.46},
           {"tavb", 0.46},
           {"tcab", 0.47000000000000003},
           {"teab", 0.47000000000000003},
           {"tiab", 0.47000000000000003},
           {"toab", 0.47000000000000003},
           {"tqab", 0.47000000000000003},
           {"tuab", 0.47000000000000003},
           {"tvab", 0.47000000000000003},
           {"tba", 0.6},
           {"ab", 0.85},
           {"ta", 0.85},
           {"tb", 0.85},
           {"atb", 0.9},
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new engine for each case, so neither the key map nor the flags of one case reach the next.
    Engine engine = open(c.lang, c.keys);
    engine.set_recall_flags(c.edit ? kAllSwitches : kAllSwitches & ~kEdit);
    EXPECT_EQ(engine.fuzzy_prefixes_budget(c.query, c.wide), c.expected);
  }
}

TEST_F(FuzzyPrefixes, NothingForOneCharacterOrWithTheSwitchOff) {
  Engine engine = open("mn_cyrl");
  // "о" is two bytes but one character, so the limit counts characters. The wide list is asked
  // for, which rules out the narrow cut as the reason for an empty result.
  EXPECT_TRUE(engine.fuzzy_prefixes_budget("о", true).empty());
  engine.set_recall_flags(kAllSwitches & ~kFuzzy);
  // The same query has "оү" and "өу" as variants when the switch is on, so the empty list is due
  // to the cleared bit.
  EXPECT_TRUE(engine.fuzzy_prefixes_budget("оу", true).empty());
}

// A 20-letter Uyghur query of consonants without confusions: every omitted
// letter inserted anywhere is a new text, so the cut decides what is left.
TEST_F(FuzzyPrefixes, InsertionsCostMoreTowardsTheStartAndAreCut) {
  Engine engine = open("ug");
  // Without this the doublings at 0.35 would come before the insertions and take places within the
  // cut.
  engine.set_recall_flags(kAllSwitches & ~kEdit);
  std::string query;
  // Two different letters in turn: no neighbours are equal, so swapping the last two gives a new
  // text.
  for (int i = 0; i < 10; ++i) query += "\u0631\u0644";
  // Only costs are compared; 33 or 65 texts of over twenty letters would hide the pattern.
  const auto costs = [](const std::vector<FuzzyPrefix>& prefixes) {
    std::vector<double> out;
    for (const FuzzyPrefix& prefix : prefixes) out.push_back(prefix.cost);
    return out;
  };
  // Nine letters a position: at the end 0.45, before the last letter 0.46.
  std::vector<double> expected;
  // Four places with nine letters make 36 entries, and the cut to 32 leaves 9, 9, 9 and 5.
  for (const double cost : {0.45, 0.46, 0.47000000000000003, 0.48}) expected.insert(expected.end(), 9, cost);
  expected.resize(32);
  // Added after the resize because the swap does not count towards the cut: the list has 33
  // entries, not 32.
  expected.push_back(0.6);  // the last two letters swapped
  EXPECT_EQ(costs(engine.fuzzy_prefixes_budget(query, false)), expected);

  expected.clear();
  // Eight places make 72 entries. The cut to 64 keeps seven full groups, 63 entries, and a single
  // one at 0.52; the swap makes it 65.
  for (const double cost : {0.45, 0.46, 0.47000000000000003, 0.48, 0.49, 0.5, 0.51, 0.52})
    expected.insert(expected.end(), 9, cost);
  expected.resize(64);
  expected.push_back(0.6);
  EXPECT_EQ(costs(engine.fuzzy_prefixes_budget(query, true)), expected);
}

TEST_F(FuzzyPrefixes, KazakhLeadingHamzaOnlyWhenMissing) {
  Engine engine = open("kk_arab");
  engine.set_recall_flags(kAllSwitches & ~kEdit);  // no doubled hamza
  const auto has = [&](std::string_view query, std::string_view text) {
    // Wide, so that a text missing from the list is not just one the narrow cut dropped.
    const auto prefixes = engine.fuzzy_prefixes_budget(query, true);
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&](const FuzzyPrefix& p) { return p.text == text; });
  };
  EXPECT_TRUE(has("\u0627\u0644", "\u0674\u0627\u0644"));
  // The query already starts with U+0674, so no second one is put in front.
  EXPECT_FALSE(has("\u0674\u0627\u0644", "\u0674\u0674\u0627\u0644"));
}

TEST(ConfusionPairs, TibetanTableIsBuiltOnceWithEveryPair) {
  const std::vector<ConfusionPair>& pairs = confusion_pairs::bo_pairs();
  // Equal addresses mean that both calls return the same vector and not two equal ones.
  EXPECT_EQ(&pairs, &confusion_pairs::bo_pairs());
  // for_language hands out a view of that same storage, not a copy.
  EXPECT_EQ(confusion_pairs::for_language("bo").data(), pairs.data());
  ASSERT_EQ(pairs.size(), 96u);
  const auto has = [&](char32_t from, char32_t to) {
    return std::any_of(pairs.begin(), pairs.end(),
                       [&](const ConfusionPair& p) { return p.from == from && p.to == to; });
  };
  EXPECT_TRUE(has(U'\u0F72', U'\u0F74'));
  EXPECT_TRUE(has(U'\u0F7C', U'\u0F72'));
  EXPECT_FALSE(has(U'\u0F74', U'\u0F72')) << "vowel signs one way only";
  // A letter and its subjoined form lie 0x50 apart in Unicode. This line checks the way down, and
  // the next one the way back from another letter.
  EXPECT_TRUE(has(U'\u0F40', U'\u0F90'));
  EXPECT_TRUE(has(U'\u0FB9', U'\u0F69'));
  for (const ConfusionPair& pair : pairs) {
    // U+0F48 and U+0F98, again 0x50 apart, are unassigned in Unicode. A table filled by running
    // through the range has to step over them.
    EXPECT_NE(pair.from, U'\u0F48');
    EXPECT_NE(pair.to, U'\u0F98');
  }

  EXPECT_EQ(confusion_pairs::for_language("mn_cyrl").size(), 12u);
  EXPECT_EQ(confusion_pairs::for_language("kk_arab").size(), 20u);
  EXPECT_EQ(confusion_pairs::for_language("mvf").size(), 14u);
  EXPECT_EQ(confusion_pairs::for_language("ug").size(), 27u);
  // No confusions for Latin: the "helo" lists above consist of doublings, key neighbours, swaps
  // and deletions.
  EXPECT_TRUE(confusion_pairs::for_language("latin").empty());
}

// The changes that make the variants name the first character they change,
// which bounds the words a variant can find, tell each character of their
// text without making it, and each makes its listed text: runs of a letter
// (doubled, dropped) and costs tied at a cut included.
TEST_F(FuzzyPrefixes, ChangesKeepTheCharactersBeforeTheOneTheyChange) {
  struct Query {
    const char* lang;
    const char* query;
    const char* keys;
  };
  // Most queries hold a run of equal letters, where several places of a doubling or deletion give
  // the same text. "lol" repeats a letter without a run.
  const Query queries[] = {
      {"latin", "hello", kLatinKeys},        {"latin", "helllo", kLatinKeys},
      {"latin", "lol", kLatinKeys},          {"mn_cyrl", "ноооён", kCyrillicKeys},
      {"bo", "\u0F40\u0F0B\u0F41", kNoKeys}, {"ug", "\u0627\u0627\u0628", kNoKeys},
  };
  for (const Query& q : queries) {
    SCOPED_TRACE(q.query);
    const Engine engine = open(q.lang, q.keys);
    // Built from the same engine, query and narrow setting as the list below; otherwise the two
    // could differ rightly.
    const FuzzyVariants variants(engine, q.query, false);
    const std::u32string query = utf8::decode(q.query);
    std::vector<FuzzyPrefix> made;
    for (const FuzzyVariants::Edit& edit : variants.edits()) {
      const std::string text = variants.text(edit);
      const std::u32string chars = utf8::decode(text);
      // Counts the leading characters that variant and query share. Doubling an l of "hello" gives
      // "helllo", which shares "hell", so changed_at has to be 4 and not 2, where the run starts.
      // Dropping an l gives "helo" and 3.
      std::size_t shared = 0;
      while (shared < chars.size() && shared < query.size() && chars[shared] == query[shared]) ++shared;
      EXPECT_EQ(edit.changed_at, shared) << text;
      // Runs one step past the last character, where char_at has to give nullopt.
      for (std::size_t i = 0; i <= chars.size(); ++i) {
        const std::optional<char32_t> expected =
            i < chars.size() ? std::optional<char32_t>(chars[i]) : std::nullopt;
        EXPECT_EQ(variants.char_at(edit, i), expected) << text << " at " << i;
      }
      made.push_back({text, edit.cost});
    }
    std::vector<FuzzyPrefix> listed = engine.fuzzy_prefixes_budget(q.query, false);
    // Sorting both lists alike leaves the order of edits() open. The cost as second key keeps the
    // order definite if a text occurs twice.
    const auto by_text = [](const FuzzyPrefix& a, const FuzzyPrefix& b) {
      return a.text != b.text ? a.text < b.text : a.cost < b.cost;
    };
    std::sort(made.begin(), made.end(), by_text);
    std::sort(listed.begin(), listed.end(), by_text);
    EXPECT_EQ(made, listed);
    // After the sort equal texts are neighbours, so one pass finds a text made by two edits.
    EXPECT_TRUE(std::adjacent_find(made.begin(), made.end(), [](const FuzzyPrefix& a, const FuzzyPrefix& b) {
                  return a.text == b.text;
                }) == made.end());
  }
}

}  // namespace
}  // namespace ime::engine
