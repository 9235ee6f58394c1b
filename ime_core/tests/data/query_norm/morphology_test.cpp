/*
 * Checks the rules that decide whether a suffix fits a word or which letter a syllable is known
 * by: vowel harmony, single-edit distance, Tibetan root letters and Mongolian suffix agreement.
 * Most are tables of words with the expected class or letter. The functions take UTF-8 but work on
 * characters, so the cases mix scripts and word lengths to show which characters count and which
 * are passed over.
 */
#include "data/query_norm/morphology.h"

#include <gtest/gtest.h>

namespace ime::query_norm {
namespace {

TEST(HarmonyConflict, NeedsBothClassesOfTheLanguage) {
  struct Case {
    const char* name;
    const char* lang;
    std::string word;
    bool conflict;
    char stem_class;
  };
  // Class 'a' is back, 'b' front and 'n' neither. In a mixed word the last vowel gives the class:
  // "сарэ" has back а, then front э, so it conflicts and is 'b'. Kazakh alef makes a stem back but
  // does not count towards a conflict, so alef with kaf is plain 'b'. A language without a rule
  // gives 'n' even for letters that would clash in Cyrillic Mongolian.
  const Case cases[] = {
      {"cyrillic back", "mn_cyrl", "сар", false, 'a'},
      {"cyrillic mixed, last vowel front", "mn_cyrl", "сарэ", true, 'b'},
      {"capitals in neither set", "mn_cyrl", "АЭ", false, 'n'},
      {"mongolian I only", "mvf", "\u1822", false, 'n'},
      {"mongolian mixed", "mvf", "\u1821\u1822\u1820", true, 'a'},
      {"uyghur front", "ug", "\u06D5", false, 'b'},
      {"kazakh front marker wins", "kk_arab", "\u0642\u0643", true, 'b'},
      {"kazakh alef is back only for stems", "kk_arab", "\u0627\u0643", false, 'b'},
      {"kazakh alef", "kk_arab", "\u0627", false, 'a'},
      {"no rule", "bo", "\u0430\u044D", false, 'n'},
      {"empty", "mvf", "", false, 'n'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(harmony_conflict(c.lang, c.word), c.conflict);
    EXPECT_EQ(stem_harmony_class(c.lang, c.word), c.stem_class);
  }
}

TEST(Ed1, IsTrueForExactlyOneEdit) {
  struct Case {
    std::string a;
    std::string b;
    bool one_edit;
  };
  // Equal strings are zero edits and a swap such as "ab" to "ba" is two, so both are false. The
  // distance counts characters: dropping 本 removes three bytes but is one edit.
  const Case cases[] = {{"abc", "abc", false}, {"", "x", true},     {"ab", "ba", false},
                        {"abc", "abd", true},  {"ac", "abc", true}, {"abc", "ac", true},
                        {"a", "abc", false},   {"", "", false},     {"日本", "日", true},
                        {"日本", "月本", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " / " + c.b);
    EXPECT_EQ(ed1(c.a, c.b), c.one_edit);
  }
}

TEST(BoRootLetter, FollowsStacksVowelsAndPrefixes) {
  struct Case {
    const char* name;
    std::string syllable;
    std::optional<char32_t> root;
  };
  // A subjoined letter lies 0x50 above its full form, so ra with subjoined U+0F90 gives U+0F40.
  // Without a vowel sign, three plain consonants give the middle one and two give the first. With
  // one, the stack that carries the first vowel is the root, whatever comes before it.
  const Case cases[] = {
      {"plain", "\u0F40", U'\u0F40'},
      {"sa with subjoined ra keeps sa", "\u0F66\u0FB2", U'\u0F66'},
      {"ra head over ka gives ka", "\u0F62\u0F90", U'\u0F40'},
      {"prefix of three plain consonants", "\u0F56\u0F66\u0F51", U'\u0F66'},
      {"two plain consonants", "\u0F56\u0F66", U'\u0F56'},
      {"vowel picks its stack", "\u0F56\u0F40\u0F72\u0F66", U'\u0F40'},
      {"first vowel decides", "\u0F40\u0F72\u0F41\u0F74", U'\u0F40'},
      {"subjoined without stack ignored", "\u0F90", std::nullopt},
      {"no consonant", "abc", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(bo_root_letter(c.syllable), c.root);
  }
}

TEST(BoAbbrevKey, NeedsTwoSyllablesWithRoots) {
  EXPECT_EQ(bo_abbrev_key("\u0F40\u0F0B\u0F41"), "\u0F40\u0F41");
  // The doubled and the trailing tsheg make empty syllables, which are skipped; the second root is
  // the ka beneath ra.
  EXPECT_EQ(bo_abbrev_key("\u0F40\u0F0B\u0F0B\u0F62\u0F90\u0F0B"), "\u0F40\u0F40");
  EXPECT_EQ(bo_abbrev_key("\u0F40"), std::nullopt);
  EXPECT_EQ(bo_abbrev_key("\u0F40\u0F0B"), std::nullopt);
  // There are two syllables here, but "x" has no root, so there is no key.
  EXPECT_EQ(bo_abbrev_key("\u0F40\u0F0Bx"), std::nullopt);
}

TEST(MongolianSuffixes, GenderAndCodaDecideWhichSuffixFits) {
  EXPECT_EQ(mvf_gender("\u1820\u1822"), 'm') << "I is passed over";
  EXPECT_EQ(mvf_gender("\u1820\u1821"), 'f');
  EXPECT_EQ(mvf_gender("\u1822"), 'n');
  // A neutral stem takes a feminine suffix, and a suffix without a gendered vowel fits a feminine
  // stem; a clash needs gender on both sides.
  EXPECT_TRUE(mvf_suffix_matches_gender("\u1821", 'n'));
  EXPECT_FALSE(mvf_suffix_matches_gender("\u202F\u1821", 'm'));
  EXPECT_TRUE(mvf_suffix_matches_gender("\u202F\u1828", 'f'));
  // The variation selector here and the narrow space below are skipped from the end, so the letter
  // before them decides: 'v' for a vowel, 'c' for a consonant, 'a' when there is no Mongolian
  // letter.
  EXPECT_EQ(mvf_stem_coda_class("\u1828\u1820\u180B"), 'v');
  EXPECT_EQ(mvf_stem_coda_class("\u1820\u182A\u202F"), 'c');
  EXPECT_EQ(mvf_stem_coda_class("abc"), 'a');
  // The suffix comes first, the stem second. A suffix that starts with a vowel wants a consonant
  // stem, one that starts with ya wants a vowel stem, and text that is not Mongolian is not
  // restricted.
  EXPECT_FALSE(mvf_suffix_matches_coda("\u202F\u1820", "\u1820"));
  EXPECT_TRUE(mvf_suffix_matches_coda("\u202F\u1820", "\u182A"));
  EXPECT_TRUE(mvf_suffix_matches_coda("\u202F\u1836", "\u1820"));
  EXPECT_FALSE(mvf_suffix_matches_coda("\u202F\u1836", "\u182A"));
  EXPECT_TRUE(mvf_suffix_matches_coda("\u202F\u1828", "\u182A"));
  EXPECT_TRUE(mvf_suffix_matches_coda("latin", "\u1820"));
}

}  // namespace
}  // namespace ime::query_norm
