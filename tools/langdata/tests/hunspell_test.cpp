/*
 * Checks the two directions of Hunspell affix handling: putting suffixes on dictionary stems, and
 * taking them off a word to decide whether it is accepted. The affix text is parsed first, since
 * the dictionary parser and the expander both take the resulting AffixFile. Helpers reparse one
 * constant text on each call, so tests share no mutable state. The last test joins both directions
 * by comparing the analyser's answers with the set of expanded forms.
 */
#include <set>

#include <gtest/gtest.h>

#include "hunspell_affixes.h"
#include "hunspell_dictionary.h"

namespace tolv::langdata {
namespace {

// A small affix file in the shape of the Tibetan one: N marks a stem that
// needs a suffix, S the finals, A and B optional and mandatory vowels.
constexpr std::string_view kAffixes =
    "SET UTF-8\n"
    "NEEDAFFIX N\n"
    "FORBIDDENWORD !\n"
    "# comment\n"
    "SFX A Y 2\n"
    "SFX A 0 i/S .\n"
    "SFX A 0 /S .\n"
    "SFX B Y 2\n"
    "SFX B 0 o/S .\n"
    "SFX B 0 /NS .\n"
    "SFX S Y 2\n"
    "SFX S 0 g .\n"
    "SFX S 0 s [^s]\n"
    "SFX Y Y 1\n"
    "SFX Y e ing e\n";

AffixFile affixes() {
  auto parsed = parse_affix_file(kAffixes);
  EXPECT_TRUE(parsed.ok()) << parsed.error().message;
  return std::move(parsed).value();
}

// The "1" put before the line is the count line the dictionary format starts with. Expected lists
// in the callers are in byte order, so a change in the order of the expansion fails them too.
std::vector<std::string> expand(std::string_view dictionary_line) {
  const AffixFile a = affixes();
  auto entries = parse_dictionary("1\n" + std::string(dictionary_line) + "\n", a);
  EXPECT_TRUE(entries.ok());
  EXPECT_EQ(entries->size(), 1u);
  return expand_suffixes(entries->front(), a);
}

TEST(HunspellAffixes, ReadsSpecialFlagsAndSuffixClasses) {
  const AffixFile a = affixes();
  EXPECT_EQ(a.need_affix, "N");
  EXPECT_EQ(a.forbidden_word, "!");
  ASSERT_EQ(a.suffix_classes.size(), 4u);
  const SuffixRule& rule = a.suffix_classes.at("A")[0];
  EXPECT_EQ(rule.add, "i");
  EXPECT_EQ(rule.continuation, std::vector<std::string>{"S"});
  // A "0" in the add or strip column stands for nothing, so this rule adds an empty string and
  // only passes on its flags N and S.
  EXPECT_EQ(a.suffix_classes.at("B")[1].add, "");
  EXPECT_EQ(a.suffix_classes.at("Y")[0].strip, "e");
  EXPECT_TRUE(a.malformed_rules.empty());
}

TEST(HunspellAffixes, SkipsAMistypedRuleAndRefusesAShortClass) {
  auto mistyped = parse_affix_file("SFX A Y 3\nSFX A 0 a .\nSFT A 0 b .\nSFX A 0 c .\n");
  ASSERT_TRUE(mistyped.ok());
  EXPECT_EQ(mistyped->suffix_classes.at("A").size(), 2u);
  EXPECT_EQ(mistyped->malformed_rules, std::vector<std::size_t>{3});

  // Here the text ends before the announced three rules are read, which is an error for the whole
  // file. The message names the header's line, not the last line read.
  auto short_class = parse_affix_file("SFX A Y 3\nSFX A 0 a .\n");
  ASSERT_FALSE(short_class.ok());
  EXPECT_NE(short_class.error().message.find("line 1"), std::string::npos);
  EXPECT_FALSE(parse_affix_file("FLAG octal\n").ok());
}

TEST(HunspellAffixes, SplitsFlagsInEachStyle) {
  AffixFile a;
  EXPECT_EQ(a.split_flags("AB"), (std::vector<std::string>{"A", "B"}));
  a.flag_style = FlagStyle::kTwoCharacters;
  EXPECT_EQ(a.split_flags("m2e3++"), (std::vector<std::string>{"m2", "e3", "++"}));
  a.flag_style = FlagStyle::kCodePoint;
  // "ä" takes two bytes in UTF-8 but is one flag, so splitting by bytes would give three flags
  // here.
  EXPECT_EQ(a.split_flags("äB"), (std::vector<std::string>{"ä", "B"}));
  a.flag_style = FlagStyle::kNumbers;
  EXPECT_EQ(a.split_flags("101,7"), (std::vector<std::string>{"101", "7"}));
}

TEST(HunspellAffixes, MatchesConditionsAtTheWordsEnd) {
  struct Case {
    std::string_view condition, word;
    bool matches;
  };
  // A condition is compared with as many final characters as it has places: "[аоу]н" looks at two,
  // so "ан" matches and "эн" fails on its first. "x." needs two characters and cannot match "x". A
  // bracket that is never closed matches nothing.
  const Case cases[] = {
      {".", "x", true},        {"e", "make", true},     {"e", "mak", false},
      {"[^s]", "cat", true},   {"[^s]", "cats", false}, {"[аоу]н", "ан", true},
      {"[аоу]н", "эн", false}, {"x.", "x", false},      {"[^айиуьяеёю]", "ном", true},
      {"[broken", "b", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.condition) + " / " + std::string(c.word));
    EXPECT_EQ(condition_matches(c.condition, c.word), c.matches);
  }
}

TEST(HunspellDictionary, ReadsEntriesAfterTheCountLine) {
  const AffixFile a = affixes();
  // Comments may stand before and after the count, and blank lines are passed over. A tab or a
  // space ends the entry, and "\/" is a slash in the word, so "w\/slash/A extra" gives the word
  // "w/slash".
  auto entries = parse_dictionary(
      "# header\n3\n## licence\n# of the list\nka/AB\tpo:noun\nplain\n\nw\\/slash/A extra\n", a);
  ASSERT_TRUE(entries.ok());
  ASSERT_EQ(entries->size(), 3u);
  EXPECT_EQ((*entries)[0].word, "ka");
  EXPECT_EQ((*entries)[0].flags, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ((*entries)[1].word, "plain");
  EXPECT_TRUE((*entries)[1].flags.empty());
  EXPECT_EQ((*entries)[2].word, "w/slash");
  EXPECT_FALSE(parse_dictionary("# only a comment\n", a).ok());
  EXPECT_FALSE(parse_dictionary("1\n\xff\xfe\n", a).ok());
}

// In "k/A", the empty rule of A leads to "kg" and "ks", and the rule adding "i" leads to "kig" and
// "kis". In "d/NB", the empty rule of B carries N itself, so adding nothing does not free the
// stem: "d" stays out until S adds a final.
TEST(HunspellDictionary, ExpandsUpToTwoSuffixes) {
  // Optional vowel: the bare stem, with i, and either with a final.
  EXPECT_EQ(expand("k/A"), (std::vector<std::string>{"k", "kg", "ki", "kig", "kis", "ks"}));
  // A stem that needs a suffix is no syllable alone.
  EXPECT_EQ(expand("d/NB"), (std::vector<std::string>{"dg", "do", "dog", "dos", "ds"}));
  // A condition decides: "s" never follows "s"; strip then add.
  EXPECT_EQ(expand("bus/S"), (std::vector<std::string>{"bus", "busg"}));
  EXPECT_EQ(expand("make/Y"), (std::vector<std::string>{"make", "making"}));
  EXPECT_TRUE(expand("bad/!A").empty());
}

// Taking suffixes off a word finds exactly the forms expansion puts on the
// entries, and never a word the dictionary forbids.
TEST(HunspellDictionary, AnalysesTheFormsExpansionGivesAndNoOthers) {
  const AffixFile a = affixes();
  auto entries = parse_dictionary("6\nk/A\nd/NB\nbus/S\nmake/Y\nbad/!A\nkis/!\n", a);
  ASSERT_TRUE(entries.ok());
  std::set<std::string> forms;
  for (const DictionaryEntry& entry : *entries) {
    for (std::string& form : expand_suffixes(entry, a)) forms.insert(std::move(form));
  }
  // Expansion works on one entry at a time, so k/A still yields "kis". The separate entry kis/!
  // forbids it for the whole dictionary, which only the analyser sees.
  forms.erase("kis");
  std::set<std::string> tried = forms;
  for (const std::string& form : forms) {
    for (const char* more : {"g", "s", "i", "o"}) tried.insert(form + more);
    // Cutting one byte is cutting one letter because the forms are all ASCII, and no form is
    // empty, so the length cannot wrap below zero.
    tried.insert(form.substr(0, form.size() - 1));
  }
  // Near misses: "d" lacks its suffix, "buss" breaks the [^s] condition, "makeing" keeps the "e"
  // that should be stripped, and "mak" is stripped with nothing added.
  for (const char* other : {"d", "bad", "badi", "badg", "kis", "buss", "makeing", "mak", "makg", ""}) tried.insert(other);
  const SuffixAnalyser analyser(a, *entries);
  for (const std::string& word : tried) EXPECT_EQ(analyser.accepts(word), forms.contains(word)) << word;
  EXPECT_TRUE(analyser.accepts("kig")) << "two suffixes";
  EXPECT_FALSE(analyser.accepts("kis")) << "forbidden, though k/A makes it";
}

}  // namespace
}  // namespace tolv::langdata
