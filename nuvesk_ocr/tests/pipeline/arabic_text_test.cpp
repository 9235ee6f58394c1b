/*
 * Checks how recognised lines are put into reading order and how UTF-8 text is cut into
 * characters. Both order functions reverse a line by characters but differ in the stretches they
 * keep; PostProcessText picks one of them by method name and applies it to every line. The last
 * tests cover the character splitting and length measuring, including damaged bytes.
 */
#include "pipeline/arabic_text.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pipeline/ppocr_v4_multilanguage.h"
#include "pipeline/string_utils.h"

namespace nuvesk::ocr::fastdeploy::pipeline {
namespace {

// Arabic letters and Arabic-Indic digits used below.
const std::string kBeh = "\u0628";
const std::string kSeen = "\u0633";
const std::string kMeem = "\u0645";
const std::string kOne = "\u0661";
const std::string kTwo = "\u0662";
const std::string kThree = "\u0663";

struct Case {
  const char* name;
  std::string before;
  std::string after;
};

// Letters, digits and listed signs form stretches that keep their inner order, while spaces and
// Arabic letters are reversed one by one. In "xyz 12.5% abc" the three stretches change places and
// "12.5%" stays readable. Damaged bytes are dropped from the result.
TEST(ArabicReadingOrder, ReversesCharactersButKeepsLeftToRightStretches) {
  const Case cases[] = {
      {"latin words swap, words intact", "abc def", "def abc"},
      {"digits, signs and words", "xyz 12.5% abc", "abc 12.5% xyz"},
      {"arabic with a digit run", kBeh + kSeen + " " + kOne + kTwo + " " + kMeem,
       kMeem + " " + kOne + kTwo + " " + kSeen + kBeh},
      {"only members stay", "2024", "2024"},
      {"only letters stay", "ABC", "ABC"},
      {"no members reverse whole", kBeh + " " + kSeen + kMeem, kMeem + kSeen + " " + kBeh},
      {"double space stays double", "a  b", "b  a"},
      {"space moves to the other end", " ab", "ab "},
      {"listed signs keep order", kBeh + "\u00AB\u20AC\u00BB", "\u00AB\u20AC\u00BB" + kBeh},
      {"stray continuation byte vanishes", "ab\x80" + kBeh, kBeh + "ab"},
      {"cut character vanishes", kBeh + "\xD9", kBeh},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ArabicReadingOrder(c.before), c.after);
  }
}

// Here only runs of Arabic-Indic digits keep their order, so Latin words come out backwards: "abc
// def" gives "fed cba". A digit run is set off by a space, which is why a line that ends in one
// starts with a space, unless the line had a space at its end. Repeated spaces become one.
TEST(ArabicQuranReadingOrder, ReversesAllButArabicIndicDigitRuns) {
  const Case cases[] = {
      {"spaces cleaned, digit run kept", " " + kBeh + "  " + kSeen + kTwo + kThree + " ",
       kTwo + kThree + " " + kSeen + " " + kBeh},
      {"digits after a letter", kOne + kTwo + kBeh, kBeh + " " + kOne + kTwo},
      {"a line ending in a digit starts with a space", kBeh + kOne, " " + kOne + " " + kBeh},
      {"digit runs apart", kOne + " " + kTwo, " " + kTwo + " " + kOne},
      {"latin reversed, spaces merged", "a  b", "b a"},
      {"latin words reversed whole", "abc def", "fed cba"},
      {"ascii digits are plain characters", "12" + kBeh, kBeh + "21"},
      {"extended digits are plain characters", "\u06F1\u06F2", "\u06F2\u06F1"},
      {"one space", " ", ""},
      {"only spaces", "   ", ""},
      {"empty", "", ""},
      {"stray byte vanishes", kBeh + "\xBF" + kSeen, kSeen + kBeh},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ArabicQuranReadingOrder(c.before), c.after);
  }
}

TEST(PostProcessText, DispatchesByExactMethodName) {
  // The models can be null because the test only sets the method and calls PostProcessText, which
  // works on strings.
  PPOCRv4_Multilanguage pipeline(nullptr, nullptr, nullptr, 48);
  const std::vector<std::string> lines{"abc def", ""};
  struct MethodCase {
    const char* method;
    std::vector<std::string> expected;
    bool logs_error;
  };
  // An empty name means no processing and no message. Names are compared exactly, so a capital
  // letter or a trailing space makes them unknown: the lines stay as they are and an error is
  // printed.
  const MethodCase cases[] = {
      {"", lines, false},      {"arabic", {"def abc", ""}, false}, {"arabic_quran", {"fed cba", ""}, false},
      {"Arabic", lines, true}, {"arabic ", lines, true},
  };
  for (const MethodCase& c : cases) {
    SCOPED_TRACE(c.method);
    pipeline.SetTextPostProcessMethod(c.method);
    // The lines are changed in place, so each case needs a fresh copy.
    std::vector<std::string> texts = lines;
    ::testing::internal::CaptureStdout();
    pipeline.PostProcessText(texts);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(texts, c.expected);
    if (c.logs_error) {
      EXPECT_TRUE(printed.starts_with("[ERROR] ")) << printed;
      EXPECT_NE(printed.find(
                    "PostProcessText\tUnsupported text post process method: " + std::string(c.method) + "."),
                std::string::npos)
          << printed;
    } else {
      EXPECT_EQ(printed, "");
    }
  }
  std::vector<std::string> none;
  pipeline.SetTextPostProcessMethod("arabic");
  pipeline.PostProcessText(none);
  EXPECT_TRUE(none.empty());
}

TEST(SplitChar, AppendsWholeCharactersAndDropsStrayBytes) {
  // The entry already in the list must survive, and the expected 5 is the length of the whole
  // list, not the four characters added. The stray \x80 and the cut \xE4 at the end give no entry.
  std::vector<std::string> chars{"kept"};
  EXPECT_EQ(vision::ocr::SplitChar("a\xC3\xA9\x80"
                                   "\xE4\xB8\xAD\xF0\x9F\x98\x80\xE4",
                                   chars),
            5);
  EXPECT_EQ(chars, (std::vector<std::string>{"kept", "a", "\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80"}));
}

// The lead byte sets the length, up to 6 bytes. The result is 0 if fewer bytes are left, if a
// following byte has its top bit clear, as 0x41 does, or if the lead byte is itself a continuation
// byte.
TEST(Utf8CharLen, MeasuresByLeadByteAndTopBits) {
  struct LengthCase {
    const char* bytes;
    int len;
    int expected;
  };
  const LengthCase cases[] = {
      {"a", 1, 1},
      {"", 1, 1},  // the NUL byte is a character
      {"\x80", 1, 0},
      {"\xC3\xA9", 2, 2},
      {"\xC3\xA9", 1, 0},
      {"\xC3\x41", 2, 0},
      {"\xC3\xC3", 2, 2},  // only the top bit of a following byte is tested
      {"\xF8\x80\x80\x80\x80", 5, 5},
      {"\xFC\x80\x80\x80\x80\x80", 6, 6},
      {"a", 0, 0},
  };
  for (const LengthCase& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(vision::ocr::Utf8CharLen(c.bytes, c.len), c.expected);
  }
  EXPECT_EQ(vision::ocr::Utf8CharLen(nullptr, 3), 0);
}

}  // namespace
}  // namespace nuvesk::ocr::fastdeploy::pipeline
