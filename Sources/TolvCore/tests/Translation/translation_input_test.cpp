/*
 * Tests how raw text and a requested source language become the input of a translation. Legacy
 * Mongolian codes are converted first, then format controls are stripped, and only then is the
 * language detected, so detection sees the cleaned text. Detection runs only for the source
 * "auto"; other values pass through as given.
 */
#include "TolvCore/Translation/translation_input.h"

#include <gtest/gtest.h>

#include "TolvCore/Engine/mvf_encoder.h"

namespace tolv::core {
namespace {

// A run ends at a space or a narrow no-break space and is judged by itself. Controls go only if
// the run holds a Mongolian letter; digits and punctuation do not qualify it. U+180E stays even in
// a word.
TEST(TranslationInput, StripsFormatControlsOnlyFromRunsWithMongolianLetters) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"no Mongolian", "hello, 世界 \u200d", "hello, 世界 \u200d"},
      {"variation selectors and joiners in a word", "\u182E\u180B\u1823\u200D\u1829\u180C\u180D\u180F\u182D",
       "\u182E\u1823\u1829\u182D"},
      {"vowel separator kept", "\u1828\u180E\u1820\u180B", "\u1828\u180E\u1820"},
      {"narrow no-break space ends a run", "\u182E\u202F\u180B\u200C", "\u182E\u202F\u180B\u200C"},
      {"space ends a run", "\u1820\u180B \u180B\u1821", "\u1820 \u1821"},
      {"punctuation and digits alone keep their controls", "\u1802\u180B\u1811\u200D",
       "\u1802\u180B\u1811\u200D"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TranslationInput::stripMongolianFormatControls(c.text), c.expected);
  }
}

TEST(TranslationInput, ResolvesOnlyAnAutoSource) {
  struct Case {
    const char* name;
    std::string text;
    std::string source;
    // The source distinguishes nullopt, when detection found nothing, from an empty string that
    // the caller passed in.
    TranslationInput expected;
  };
  // The first row shows that a given source wins over the script of the text. "Auto" is not the
  // keyword and is kept as if it were a language code.
  const Case cases[] = {
      {"given source kept for Mongolian text", "\u182E\u1823", "en", {"\u182E\u1823", "en"}},
      {"auto with Tibetan", "\u0F56\u0F7C\u0F51", "auto", {"\u0F56\u0F7C\u0F51", "bo"}},
      {"auto with Chinese", "你好", "auto", {"你好", "zh"}},
      {"auto with English finds none", "hello", "auto", {"hello", std::nullopt}},
      {"auto is case-sensitive", "hello", "Auto", {"hello", "Auto"}},
      {"empty source passes through", "hello", "", {"hello", ""}},
      {"controls stripped before detection", "\u1820\u180B\u1821", "auto", {"\u1820\u1821", "mvf"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TranslationInput::make(c.text, c.source), c.expected);
  }
}

TEST(TranslationInput, ConvertsLegacyMongolianCodesFirst) {
  const std::string word = "\u182E\u1823\u1829\u182D\u1823\u182F";
  // The legacy text is produced by the encoder, so its codes need not be spelled out here.
  const std::string legacy = MvfEncoder::toMenksoft(word);
  // If the encoder returned the word unchanged, the checks below would pass without any conversion
  // having taken place.
  ASSERT_NE(legacy, word);
  const auto input = TranslationInput::make(legacy + " \u180B", "auto");
  // The lone selector after the space is in a run without a letter and stays.
  EXPECT_EQ(input.text, word + " \u180B");
  EXPECT_EQ(input.source, "mvf");
}

}  // namespace
}  // namespace tolv::core
