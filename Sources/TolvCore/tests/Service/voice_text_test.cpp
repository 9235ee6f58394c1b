/*
 * Checks how dictated text is tidied: white space, punctuation and digits. VoiceText::shape()
 * combines the steps, and the last test calls them one by one. The style decides whether marks are
 * removed (none), kept (asIs) or replaced through a map for the language (native). Two flags add
 * the trimming of trailing marks and the change to the digits 0 to 9.
 */
#include "TolvCore/Service/voice_text.h"

#include <gtest/gtest.h>

namespace tolv::core {
namespace {

struct Case {
  const char* name;
  const char* text;
  Language language;
  VoicePunctStyle style;
  bool trimTrailing;
  bool arabicDigits;
  const char* expected;
};

TEST(VoiceText, ShapesDictatedText) {
  using L = Language;
  using S = VoicePunctStyle;
  const Case cases[] = {
      {"only_whitespace", " \n\t ", L::zh, S::native, true, true, ""},
      {"none_comma_space", "hello, world.", L::latin, S::none, false, false, "hello world"},
      {"none_mark_at_end", "a！", L::zh, S::none, false, false, "a"},
      {"mvf_question_exclaim", "a?!", L::mvf, S::native, false, false, "a\uFE16\uFE15"},
      {"mvf_two_questions", "a??", L::mvf, S::native, false, false, "a\uFE16"},
      {"mvf_two_exclaims", "a!!", L::mvf, S::native, false, false, "a\uFE15"},
      {"bo_commas_vanish", "ཀ,ཁ，ག、ང.", L::bo, S::native, false, false, "ཀཁགང\u0F0D"},
      {"bo_question_exclaim_once", "ཀ?!", L::bo, S::native, false, false, "ཀ\u0F0D"},
      {"zh_full_stop_between_digits", "3.14", L::zh, S::native, false, false, "3。14"},
      {"native_mark_absorbs_follower", "a。.", L::zh, S::native, false, false, "a。"},
      {"trim_trailing_stack", "done. ?", L::latin, S::asIs, true, false, "done"},
      {"closing_quote_stops_trim", "say \u201Chi.\u201D", L::latin, S::asIs, true, false, "say \u201Chi.\u201D"},
      {"mongolian_digits", "\u1811\u1812.", L::mvf, S::native, false, true, "12\u1803"},
      {"tibetan_half_digit_kept", "\u0F2A\u0F21", L::bo, S::asIs, false, true, "\u0F2A1"},
      {"fullwidth_digits", "\uFF10\uFF19", L::zh, S::asIs, false, true, "09"},
      {"latin_fullwidth_stop", "a\u3002", L::latin, S::native, false, false, "a."},
      {"mn_cyrl_fullwidth_stop", "a\u3002", L::mnCyrl, S::native, false, false, "a."},
      {"ug_fullwidth_stop", "a\u3002", L::ug, S::native, false, false, "a."},
      {"kk_arab_comma", "a,b", L::kkArab, S::native, false, false, "a\u060Cb"},
      {"spaces_collapse_tabs_kept", "a    b\t\tc", L::zh, S::asIs, false, false, "a b\t\tc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VoiceText::shape(c.text, c.language, c.style, c.trimTrailing, c.arabicDigits), c.expected);
  }
}

// The sizes reveal an added or lost entry that the samples above would not touch.
TEST(VoiceText, MapsHaveTheirSizesAndAreShared) {
  EXPECT_EQ(VoiceText::nativeMap(Language::bo).size(), 8u);
  EXPECT_EQ(VoiceText::nativeMap(Language::mvf).size(), 13u);
  EXPECT_EQ(VoiceText::nativeMap(Language::mnCyrl).size(), 7u);
  EXPECT_EQ(VoiceText::nativeMap(Language::latin), VoiceText::nativeMap(Language::mnCyrl));
  EXPECT_EQ(VoiceText::nativeMap(Language::ug).size(), 10u);
  EXPECT_EQ(VoiceText::nativeMap(Language::kkArab), VoiceText::nativeMap(Language::ug));
  EXPECT_EQ(VoiceText::nativeMap(Language::zh).size(), 6u);
}

TEST(VoiceText, PiecesBehaveAlone) {
  EXPECT_EQ(VoiceText::stripPunct(""), "");
  // Marks between words leave one space, while a mark at the edge leaves nothing.
  EXPECT_EQ(VoiceText::stripPunct("«a»—b"), "a b");
  // Marks and white space are removed in turn until a letter is reached.
  EXPECT_EQ(VoiceText::trimTrailingPunctuation(" x ;  ：\n"), "x");
  // The two digits come from different blocks, Arabic-Indic and Extended Arabic-Indic.
  EXPECT_EQ(VoiceText::toArabicDigits("\u0663\u06F4"), "34");
  EXPECT_EQ(VoiceText::toNativePunct("", Language::bo), "");
  // The short form keeps the marks inside the text and collapses spaces; the "!" goes only because
  // the flag is true.
  EXPECT_EQ(VoiceText::shape("  a ,  b!  ", true), "a , b");
  EXPECT_EQ(VoiceText::shape("a\n", false), "a");
  // A mark carrying a combining character is not the mark.
  EXPECT_EQ(VoiceText::stripPunct(".\u0301a"), ".\u0301a");
}

}  // namespace
}  // namespace tolv::core
