/*
 * Checks the conversion between Unicode Mongolian and Menksoft glyph codes in both directions.
 * Whole texts go through unicode_to_menksoft and menksoft_to_unicode, while MongolWord and
 * MenksoftWord are also driven directly with the code points of a single word. Further tests cover
 * the suffix separator rewrite and the detection of either encoding. The round trips at the end
 * tie both directions together over the fixed word tables and punctuation, and run conversions
 * from several threads at once.
 */
#include "mongolian/menksoft/menksoft.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "mongolian/menksoft/fixed_words.h"
#include "mongolian/menksoft/menksoft_word.h"
#include "mongolian/menksoft/mongol_word.h"
#include "mongolian_text.h"

namespace ime::menksoft {
namespace {

using ime::testing::codes;
using ime::testing::hex;
using ime::testing::text;

// One conversion, with input and expected output spelled as letter names or hex code points; the
// test decides whether they become UTF-8 text or bare code points.
struct Case {
  const char* name;
  const char* from;
  const char* to;
};

TEST(UnicodeToMenksoft, ConvertsWordsSuffixesAndPunctuation) {
  // The same letters take other glyphs in a longer word: NA A gives E2B3 E268, but NA A RA starts
  // with E2B1 E26C. A separator before a suffix becomes E263, whereas a single final A after MVS
  // or NNBSP adds just E26A and no E263. A letter outside the supported set, such as 1843, keeps
  // its whole run unconverted.
  const Case cases[] = {
      {"two-letter word", "NA A", "E2B3 E268"},
      {"shaped word then listed suffix", "NA A RA NNBSP U NA", "E2B1 E26C E325 E263 E292 E2B5"},
      {"final A after MVS", "NA A MVS A", "E2B3 E268 E26A"},
      {"final A after NNBSP is the vowel separator", "NA A NNBSP A", "E2B3 E268 E26A"},
      {"MVS before a consonant starts a word", "A MVS NA A", "E264 E263 E2B3 E268"},
      {"two separated final vowels", "A MVS A MVS E", "E266 E26A E263 E274"},
      {"NNBSP with only a selector", "NA A NNBSP FVS1", "E2B3 E268 E263"},
      {"space between words", "NA A RA 20 NA A", "E2B1 E26C E325 0020 E2B3 E268"},
      {"lone NNBSP", "NNBSP", "E263"},
      {"lone MVS gives nothing", "MVS", ""},
      {"selectors only stay", "FVS1 FVS2", "FVS1 FVS2"},
      {"run with a Todo letter stays whole", "NA 1843 A", "NA 1843 A"},
      {"full-width parenthesis in Chinese text", "4E2D FF08 6587 FF09", "4E2D E253 6587 E254"},
      {"presentation comma", "FE13", "E238"},
      {"Mongolian digits", "1810 1819", "E244 E24D"},
      {"Latin text", "61 62", "61 62"},
      {"empty", "", ""},
      {"fixed word", "BA UE UE", "E2C2 E2AC E2A3"},
      {"O with FVS2 at the end", "NA O FVS2", "E2B3 E285"},
      {"QA with FVS1 at the start", "QA FVS1 A", "E2D3 E268"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(hex(unicode_to_menksoft(text(c.from))), hex(text(c.to)));
  }
}

TEST(MongolWord, ShapesByPositionSelectorNeighboursClassAndJoint) {
  // Works on one word without the text splitting around it, so a leading MVS yields E263 and a
  // word of selectors alone yields nothing. Of two selectors the one directly after the letter
  // counts: A FVS2 FVS1 gives E26A, just as A FVS2 does. The first syllable matters for UE: DA UE
  // NA holds E2A9, but behind a leading MVS the same letters hold E2AB.
  const Case cases[] = {
      {"isolated A", "A", "E264"},
      {"isolated A with FVS2", "A FVS2", "E26A"},
      {"final RA joint reaches NA", "NA A RA", "E2B1 E26C E325"},
      {"medial NA before a vowel", "NA A NA A", "E2B1 E26C E2B9 E268"},
      {"A before MVS joins", "NA A MVS A", "E2B3 E268 E26A"},
      {"first syllable UE", "DA UE NA", "E30F E2A9 E2B5"},
      {"UE after a vowel", "A UE NA", "E266 E2AB E2B5"},
      {"leading MVS is not a first syllable", "MVS DA UE NA", "E263 E30F E2AB E2B5"},
      {"U after leading MVS is initial", "MVS U NA DA", "E263 E28C E2BA E311"},
      {"MVS A at the end", "NA MVS A", "E2B3 E26A"},
      {"GA after A before a consonant", "A GA DA", "E266 E2EE E311"},
      {"GA takes the feminine class from the scan", "E GA DA", "E271 E2F0 E311"},
      {"QA after I with no other vowel", "I QA TA", "E27A E2DF E30A"},
      {"feminine GA reshapes medial MA", "E GA MA E", "E271 E2EB E2F6 E273"},
      {"feminine GA reshapes medial LA", "E GA LA E", "E271 E2EB E2FC E273"},
      {"selector is not the next character", "A NA FVS2 A", "E266 E2BA E268"},
      {"without the selector", "A NA A", "E266 E2B9 E268"},
      {"prev skips a selector", "A BA FVS1 A", "E266 E2C5 E26B"},
      {"selector directly after the letter wins", "A FVS1 FVS2", "E265"},
      {"the other order", "A FVS2 FVS1", "E26A"},
      {"double-tooth I after A", "NA A I RA", "E2B1 E26C E281 E325"},
      {"I after OE in the first syllable", "NA OE I RA", "E2B3 E29C E27E E325"},
      {"GA final after a masculine vowel", "A GA", "E266 E2E7"},
      {"GA final after a feminine vowel", "E GA", "E271 E2E8"},
      {"BIRGA with FVS2", "BIRGA FVS2", "E240"},
      {"word without letters", "FVS1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(hex(MongolWord(codes(c.from)).convertToMenksoftCode()), hex(codes(c.to)));
  }
}

TEST(MongolWord, DoubleToothTestFollowsTheFirstSyllable) {
  struct ToothCase {
    const char* name;
    const char* chars;
    std::size_t index;
    bool expected;
  };
  const ToothCase cases[] = {
      {"next is I", "A I I", 1, false},
      {"after a consonant", "NA I RA", 1, false},
      {"after A", "NA A I RA", 2, true},
      {"after UE at index 2 behind a consonant", "NA UE I RA", 2, false},
      {"after UE at index 2 behind a vowel", "A UE I RA", 2, true},
      {"after OE at index 3, consonant and selector first", "NA FVS1 OE I RA", 3, false},
      {"after OE at index 3, two consonants first", "NA NA OE I RA", 3, true},
      {"after UE at index 4", "NA A NA UE I RA", 4, true},
      {"selector between UE and I", "NA UE FVS1 I RA", 3, true},
  };
  for (const ToothCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u32string chars = codes(c.chars);
    char32_t prev = chars[c.index - 1];
    // The tested function takes prev as a letter, so one selector is stepped over here; 180E is
    // MVS and counts as a character of its own. In NA UE FVS1 I RA with index 3 this yields UE.
    // Stepping back needs an index of at least 2.
    if (prev >= 0x180B && prev <= 0x180F && prev != 0x180E) prev = chars[c.index - 2];
    const char32_t next = chars[c.index + 1];
    EXPECT_EQ(MongolWord::_contextCallsForDoubleToothI(chars, c.index, prev, next), c.expected);
  }
}

TEST(MenksoftToUnicode, DecodesGlyphWords) {
  // A glyph whose shape does not fit its place gets NIRUGU on the open side, so the medial A glyph
  // E26C alone becomes NIRUGU A NIRUGU. Context picks the letters as well: E2E8 is GA FVS2 after A
  // but plain GA after E, and E285 keeps its FVS2 just in the two-glyph word. E263 is MVS before
  // letters and NNBSP when alone.
  const Case cases[] = {
      {"one glyph is isolated", "E26C", "NIRUGU A NIRUGU"},
      {"isolated A", "E264", "A"},
      {"connector before letters", "E263 E2B3 E268", "MVS NA A"},
      {"lone connector", "E263", "NNBSP"},
      {"word-start glyph splits the word", "E268 E2B3", "A SPACE NA"},
      {"final A glyph of the separator", "E2B3 E268 E26A", "NA A MVS A"},
      {"final E glyph of the separator", "E2B3 E273 E274", "NA E MVS E"},
      {"two-glyph word O", "E2B3 E285", "NA O FVS2"},
      {"longer word O", "E2B1 E26C E285", "NA A O"},
      {"first-syllable UE", "E2B1 E2A9 E2B5", "NA UE NA"},
      {"not a first-syllable OE", "E26E E29C E2B5", "NIRUGU A FVS1 OE FVS1 NA"},
      {"QA without masculine vowel", "E2F1 E2DA E34A", "MA QA ZRA"},
      {"GA FVS2 with masculine vowel", "E32D E2DD E340 E28D", "FA GA FVS2 TSA U"},
      {"E2CF isolated", "E2CF", "GA"},
      {"E2D3 initial", "E2D3 E268", "GA A"},
      {"E2E2 isolated", "E2E2", "QA"},
      {"E2E5 initial", "E2E5 E268", "QA A"},
      {"medial I between vowel and medial I", "E264 E27E E27F", "A I NIRUGU"},
      {"two-letter table", "E2B3 E268", "NA A"},
      {"word space glyph", "E2B3 E268 E262 E2B3 E268", "NA A SPACE NA A"},
      {"punctuation glyph", "E238", "1804"},
      {"BIRGA variant", "E241", "BIRGA FVS3"},
      {"GA final after a masculine vowel", "E266 E2E8", "A GA FVS2"},
      {"GA final after a feminine vowel", "E271 E2E8", "E GA"},
      {"other text stays", "61 E2B3 E268 20 4E2D", "61 NA A 20 4E2D"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(hex(menksoft_to_unicode(text(c.from))), hex(text(c.to)));
  }
}

TEST(MenksoftWord, EveryCodeOfTheRangeDecodesToSomething) {
  // Both ends are included, which makes 284 glyph codes.
  for (char32_t glyph = 0xE234; glyph <= 0xE34F; ++glyph) {
    // Each code is tried alone and between two other glyphs, since a glyph may decode differently
    // by its place in the word.
    for (const char* around : {"%", "E2B1 % E2B5"}) {
      std::string spec(around);
      const std::size_t at = spec.find('%');
      char hexcode[8];
      std::snprintf(hexcode, sizeof hexcode, "%04X", static_cast<unsigned>(glyph));
      spec.replace(at, 1, hexcode);
      const std::u32string decoded = MenksoftWord(codes(spec)).convertToUnicode();
      for (char32_t c : decoded) {
        EXPECT_FALSE(c >= 0xE234 && c <= 0xE34F) << "glyph " << hexcode << " left undecoded in " << spec;
      }
    }
  }
}

TEST(MvfSuffixSepToNnbsp, RewritesOnlySuffixSeparators) {
  // A single A or E after MVS is the separated final vowel of the word and keeps its MVS. Once
  // another letter follows, as in A CHA A, or the single letter is something else, such as I, the
  // run is a suffix and takes NNBSP.
  const Case cases[] = {
      {"two letters follow", "NA A MVS U NA", "NA A NNBSP U NA"},
      {"one letter other than A or E", "NA A MVS I", "NA A NNBSP I"},
      {"lone final A stays", "NA A MVS A", "NA A MVS A"},
      {"lone final E stays", "NA E MVS E 20", "NA E MVS E 20"},
      {"MVS at the end stays", "NA MVS", "NA MVS"},
      {"A then a letter is a suffix", "MVS A CHA A", "NNBSP A CHA A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(hex(mvf_suffix_sep_to_nnbsp(text(c.from))), hex(text(c.to)));
  }
}

TEST(MenksoftDetect, ReportsEachEncodingFound) {
  EXPECT_EQ(detect(""), 0);
  EXPECT_EQ(detect("plain ascii"), 0);
  // The result is a bit set: 1 for Unicode Mongolian, 2 for Menksoft codes, 3 for both.
  EXPECT_EQ(detect(text("1820")), 1);
  EXPECT_EQ(detect(text("E264")), 2);
  EXPECT_EQ(detect(text("1820 61 E264")), 3);
  // These are the last code points of the two ranges; the next check takes their outer neighbours.
  EXPECT_EQ(detect(text("18AF E34F")), 3);
  EXPECT_EQ(detect(text("18B0 E350 E233 17FF")), 0);
  // E1 A0 is the start of a three-byte Mongolian letter with its last byte cut off, so counting by
  // lead bytes would wrongly report 1.
  EXPECT_EQ(detect("\xFF\xE1\xA0"), 0) << "broken bytes are no code point of either range";
}

TEST(MenksoftRoundTrip, EveryFixedRowConvertsBothWays) {
  for (const auto& rows : {two_letter_word_rows(), suffix_rows(), fixed_word_rows()}) {
    for (const FixedWord& row : rows) {
      const std::string unicode = utf8::encode(row.unicode);
      const std::string menksoft = utf8::encode(row.menksoft);
      SCOPED_TRACE(hex(unicode));
      // Lookup has to work from either side, so two rows must not give different results for the
      // same Unicode or the same Menksoft spelling.
      EXPECT_EQ(fixed_unicode_to_menksoft(row.unicode), row.menksoft);
      EXPECT_EQ(fixed_menksoft_to_unicode(row.menksoft), row.unicode);
      // The full conversions must agree with the tables, which shows that no step before the
      // lookup alters or splits such a word.
      EXPECT_EQ(hex(unicode_to_menksoft(unicode)), hex(menksoft));
      EXPECT_EQ(hex(menksoft_to_unicode(menksoft)), hex(unicode));
    }
  }
  // Pins the table sizes, so a row lost or added by accident is noticed; a deliberate change has
  // to update these numbers.
  EXPECT_EQ(two_letter_word_rows().size(), 159u);
  EXPECT_EQ(suffix_rows().size(), 48u);
  EXPECT_EQ(fixed_word_rows().size(), 3u);
}

TEST(MenksoftRoundTrip, PunctuationComesBack) {
  const std::string punctuation = text(
      "1801 1802 1803 1804 1805 1806 1807 1808 1809 B7 2048 2049 FE39 FE3A FE43 FE44 D7 FE32 FF01 FF1F "
      "FF1B FF08 FF09 3008 3009 300A 300B FE10 203B FE31 1810 1815 1819");
  EXPECT_EQ(hex(menksoft_to_unicode(unicode_to_menksoft(punctuation))), hex(punctuation));
  // Left out of the list above because it shares glyph E238 with 1804, and decoding can return
  // just one of the two.
  EXPECT_EQ(hex(menksoft_to_unicode(unicode_to_menksoft(text("FE13")))), "1804");
}

TEST(MenksoftConversion, ConcurrentFirstUseBuildsConsistentTables) {
  std::vector<std::thread> threads;
  std::vector<std::string> results(8);
  for (std::size_t i = 0; i < results.size(); ++i) {
    // The index is captured by value because the loop goes on changing it. Every thread writes its
    // own slot of a vector that already has its full size, so the results need no lock, and they
    // are read after the joins.
    threads.emplace_back(
        [&, i] { results[i] = menksoft_to_unicode(unicode_to_menksoft(text("NA A MVS U NA"))); });
  }
  for (auto& t : threads) t.join();
  // This is the input itself, NA A MVS U NA: the separator comes back as MVS, not as NNBSP.
  for (const std::string& r : results) EXPECT_EQ(hex(r), "1828 1820 180E 1824 1828");
}

}  // namespace
}  // namespace ime::menksoft
