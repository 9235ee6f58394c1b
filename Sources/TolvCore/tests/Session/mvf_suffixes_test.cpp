/*
 * Pins the suffix rules of MvfRules with literal strings, without any session. A group number from
 * 1 to 9 selects a stored list of forms; the text before the caret is classified by vowel gender
 * and by how it ends, and the outcome decides which form moves to the front. The shortcut test
 * goes the other way, from a written suffix back to its group number.
 */
#include <gtest/gtest.h>

#include "TolvCore/Session/language_rules.h"

namespace tolv::core {
namespace {

using Forms = std::vector<std::string>;

TEST(MvfSuffixes, GroupsHoldTheirFormsInStoredOrder) {
  EXPECT_EQ(MvfRules::mvfSuffixGroup(1), (Forms{"ᠶᠢᠨ", "ᠤᠨ", "ᠤ", "ᠦᠨ", "ᠦ"}));
  EXPECT_EQ(MvfRules::mvfSuffixGroup(9), (Forms{"ᠠᠴᠠ", "ᠡᠴᠡ"}));
  EXPECT_EQ(MvfRules::mvfSuffixGroup(6)[3], "\u1832\u1821\u182C\u1821\u1828");  // written with QA
  // 0 and 10 lie just outside the valid range and give an empty list, not a failure.
  EXPECT_TRUE(MvfRules::mvfSuffixGroup(0).empty());
  EXPECT_TRUE(MvfRules::mvfSuffixGroup(10).empty());
  for (int group = 1; group <= 9; ++group) {
    EXPECT_GE(MvfRules::mvfSuffixGroup(group).size(), 2u) << group;
  }
}

TEST(MvfSuffixes, ClassifyGenderAndCoda) {
  EXPECT_EQ(MvfRules::mvfGender("ᠮᠣᠩᠭᠣᠯ"), "m");
  EXPECT_EQ(MvfRules::mvfGender("ᠡᠪᠡᠭᠡᠨ"), "f");
  EXPECT_EQ(MvfRules::mvfGender("ᠢᠢ"), "n");
  EXPECT_EQ(MvfRules::mvfGender(""), "n");
  EXPECT_EQ(MvfRules::mvfGender("ᠠᠡ"), "f");  // the last gendered vowel decides
  EXPECT_EQ(MvfRules::mvfStemCodaClass(""), "a");
  // Text without a Mongolian letter falls into the same class as empty text, while a trailing
  // space after ᠮᠠᠨ still gives the consonant class.
  EXPECT_EQ(MvfRules::mvfStemCodaClass("abc"), "a");
  EXPECT_EQ(MvfRules::mvfStemCodaClass("ᠮᠠ"), "v");
  EXPECT_EQ(MvfRules::mvfStemCodaClass("ᠮᠠᠨ "), "c");
  EXPECT_EQ(MvfRules::mvfStemCodaClass("ᠮᠢ"), "v");
}

TEST(MvfSuffixes, PutTheBestFormFirst) {
  struct Case {
    const char* name;
    int key;
    std::string before;
    std::string first;
  };
  // ᠬᠠᠨ ends in n and its last vowel is masculine, so the genitive is ᠤ; the same gender after
  // another consonant gives ᠤᠨ. Neutral counts as not masculine: ᠢᠮ gets ᠳᠦ just as feminine ᠡᠮ
  // does.
  const Case cases[] = {
      {"feminine n coda genitive", 1, "ᠡᠪᠡᠭᠡᠨ", "ᠦ"},
      {"masculine n coda genitive", 1, "ᠮᠣᠩᠭᠣᠯ ᠬᠠᠨ", "ᠤ"},
      {"masculine consonant genitive", 1, "ᠮᠣᠩᠭᠣᠯ", "ᠤᠨ"},
      {"feminine consonant genitive", 1, "ᠡᠷᠡᠭ", "ᠦᠨ"},
      {"vowel genitive", 1, "ᠠᠬᠠ", "ᠶᠢᠨ"},
      {"consonant accusative", 2, "ᠮᠣᠩᠭᠣᠯ", "ᠢ"},
      {"masculine hard dative", 3, "ᠠᠪ", "ᠲᠤ"},
      {"feminine soft dative", 3, "ᠡᠮ", "ᠳᠦ"},
      {"neutral word is not masculine", 3, "ᠢᠮ", "ᠳᠦ"},
      {"latin before: dative", 3, "abc", "ᠲᠦ"},
      {"space before: ablative", 9, "ᠮᠣᠩᠭᠣᠯ ", "ᠡᠴᠡ"},
      {"latin before: genitive", 1, "abc", "ᠶᠢᠨ"},
      {"latin before: instrumental", 4, "x", "ᠪᠡᠷ"},
      {"masculine consonant instrumental", 4, "ᠮᠣᠩᠭᠣᠯ", "ᠢᠶᠠᠷ"},
      {"plural after n", 7, "ᠬᠠᠨ", "ᠨᠤᠭᠤᠳ"},
      {"feminine plural after a consonant", 7, "ᠡᠮ", "ᠦᠳ"},
      {"masculine ablative", 9, "ᠠᠭ", "ᠠᠴᠠ"},
      // Classified by the suffix's last letter and the last gendered vowel of the whole run.
      {"after an earlier suffix", 3, "ᠡᠮ\u202Fᠤᠨ", "ᠳᠤ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Forms forms = MvfRules::mvfSuffixForms(c.key, c.before);
    ASSERT_FALSE(forms.empty());
    EXPECT_EQ(forms.front(), c.first);
    // Comparing sorted copies shows that the choice merely reorders the group: no form is lost,
    // added or doubled.
    Forms sortedForms = forms;
    Forms stored = MvfRules::mvfSuffixGroup(c.key);
    std::sort(sortedForms.begin(), sortedForms.end());
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(sortedForms, stored);
  }
  // ᠦ moves from fifth place to first and the other four keep their stored order, which the sorted
  // comparison cannot see.
  EXPECT_EQ(MvfRules::mvfSuffixForms(1, "ᠡᠪᠡᠭᠡᠨ"), (Forms{"ᠦ", "ᠶᠢᠨ", "ᠤᠨ", "ᠤ", "ᠦᠨ"}));
  // The form chosen here already stands first, so nothing moves.
  EXPECT_EQ(MvfRules::mvfSuffixForms(1, "abc"), MvfRules::mvfSuffixGroup(1));
  EXPECT_TRUE(MvfRules::mvfSuffixForms(0, "ᠠ").empty());
}

TEST(MvfSuffixes, ShortcutNamesTheGroupOfAJoinedSuffix) {
  EXPECT_EQ(MvfRules::mvfSuffixShortcut("\u202Fᠶᠢᠨ"), 1);
  EXPECT_EQ(MvfRules::mvfSuffixShortcut("\u202Fᠡᠴᠡ"), 9);
  // The joiner U+202F must come first and a whole form must follow: a bare form, the joiner alone,
  // or a form with one letter more names no group.
  EXPECT_FALSE(MvfRules::mvfSuffixShortcut("ᠶᠢᠨ").has_value());
  EXPECT_FALSE(MvfRules::mvfSuffixShortcut("").has_value());
  EXPECT_FALSE(MvfRules::mvfSuffixShortcut("\u202F").has_value());
  EXPECT_FALSE(MvfRules::mvfSuffixShortcut("\u202Fᠶᠢᠨᠢ").has_value());
}

}  // namespace
}  // namespace tolv::core
