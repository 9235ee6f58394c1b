/*
 * Pins down how the UTF-8 helpers measure, decode, split and edit text, with malformed input in
 * many of the cases. Two levels of strictness run through the tests: the length functions go by
 * lead and following bytes and accept forms such as five-byte sequences, while decoding throws
 * std::range_error on them. iconv serves as an independent judge of the decoder. The editing
 * functions change a string in place, and the splitters fill a vector passed in by the caller.
 */
#include "sdk/nuvesk_utf8_tools.h"

#include <iconv.h>

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using nuvesk::ocr::NuveskUtf8Tools;
using Tools = NuveskUtf8Tools;
using Strings = std::vector<std::string>;

const std::string kZhong = "\xE4\xB8\xAD";  // U+4E2D
const std::string kWen = "\xE6\x96\x87";    // U+6587

TEST(Utf8Tools, StrictAndLooseLengthsFollowTheLeadByte) {
  struct Case {
    const char* name;
    std::string bytes;
    int strict;
    int loose;
  };
  // The two overload groups differ on C3 C3: the indexed one returns 0, the pointer and iterator
  // ones 2, though they too refuse an ASCII byte after a lead. The literal "\xC3" "a" is in two
  // parts because a is a hex digit and would otherwise join the escape.
  const Case cases[] = {
      {"ascii", "a", 1, 1},
      {"nul", std::string(1, '\0'), 1, 1},
      {"continuation byte", "\x80", 0, 0},
      {"two bytes", "\xC3\xA9", 2, 2},
      {"lead after lead", "\xC3\xC3", 0, 2},
      {"cut three bytes", "\xE4\xB8", 0, 0},
      {"three bytes", kZhong, 3, 3},
      {"four bytes", "\xF0\x9F\x98\x80", 4, 4},
      {"five bytes", "\xF8\x88\x80\x80\x80", 5, 5},
      {"six bytes", "\xFC\x84\x80\x80\x80\x80", 6, 6},
      {"ascii after lead", "\xC3" "a", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Tools::CharacterLength(c.bytes, 0), c.strict);
    EXPECT_EQ(Tools::CharacterLength(c.bytes.data(), static_cast<int>(c.bytes.size())), c.loose);
    EXPECT_EQ(Tools::CharacterLength(c.bytes.cbegin(), c.bytes.cend()), c.loose);
  }
  const std::string s = "ab";
  // A position outside the text, a null pointer or an empty range gives 0, so a loop that advances
  // by this length has to handle 0 or it would not move.
  EXPECT_EQ(Tools::CharacterLength(s, 2), 0);
  EXPECT_EQ(Tools::CharacterLength(s, -1), 0);
  EXPECT_EQ(Tools::CharacterLength(nullptr, 3), 0);
  EXPECT_EQ(Tools::CharacterLength(s.data(), 0), 0);
  EXPECT_EQ(Tools::CharacterLength(s.cend(), s.cend()), 0);
}

TEST(Utf8Tools, CountsCharacters) {
  const std::string text = "a" + kZhong + "\xC3\xA9" + kWen;
  EXPECT_EQ(Tools::CharacterCount(text), 4);
  EXPECT_EQ(Tools::CharacterCount(text.cbegin(), text.cend()), 4);
  // A stray byte adds nothing to the count but does not end it: a and b make 2.
  EXPECT_EQ(Tools::CharacterCount(std::string("a\x80" "b")), 2);
  EXPECT_EQ(Tools::CharacterCount(std::string()), 0);
}

TEST(Utf8Tools, ByteClassTests) {
  EXPECT_TRUE(Tools::HasEnglish(kZhong + "x"));
  EXPECT_FALSE(Tools::HasEnglish(kZhong + "1 "));
  EXPECT_TRUE(Tools::HasDigit("a7"));
  EXPECT_FALSE(Tools::HasDigit("ab"));
  EXPECT_TRUE(Tools::AllIsUpper(""));
  EXPECT_TRUE(Tools::AllIsUpper("ABC"));
  EXPECT_FALSE(Tools::AllIsUpper("ABc"));
  EXPECT_FALSE(Tools::AllIsUpper("A B"));
}

TEST(Utf8Tools, ChineseRangesAreInclusive) {
  // Several pairs sit on both sides of a range edge, such as 0x9FFF in and 0xA000 out, to catch an
  // off-by-one bound. 0xF900 shows that compatibility ideographs do not count.
  const std::pair<char32_t, bool> cases[] = {
      {0x3007, true},   {0x3006, false},  {0x4E00, true},  {0x9FFF, true},
      {0xA000, false},  {0xF900, false},  {0x3400, true},  {0x4DBF, true},
      {0x20000, true},  {0x2A6DF, true},  {0x2A6E0, false}, {0x2B739, false},
      {0x2EBE0, true},  {0x3134A, true},  {0x3134B, false}, {U'a', false},
  };
  for (const auto& [cp, chinese] : cases) EXPECT_EQ(Tools::IsChinese(cp), chinese) << static_cast<std::uint32_t>(cp);
}

TEST(Utf8Tools, ChineseTextTests) {
  EXPECT_TRUE(Tools::HasChinese("ab" + kZhong));
  EXPECT_FALSE(Tools::HasChinese("ab\xC3\xA9"));
  // A byte that begins no character ends the walk.
  EXPECT_FALSE(Tools::HasChinese("a\x80" + kZhong));
  EXPECT_TRUE(Tools::AllIsChinese(""));
  EXPECT_TRUE(Tools::AllIsChinese(kZhong + kWen));
  EXPECT_FALSE(Tools::AllIsChinese(kZhong + "a"));
  // Decoding stops at the first NUL.
  EXPECT_TRUE(Tools::AllIsChinese(kZhong + std::string(1, '\0') + "a"));
  // RightIsChinese judges the first character of what it is given: kZhong + "a" passes and "a" +
  // kZhong does not. Empty and null text are false, unlike AllIsChinese, which is true for an
  // empty string.
  EXPECT_FALSE(Tools::RightIsChinese(""));
  EXPECT_FALSE(Tools::RightIsChinese(static_cast<const char*>(nullptr)));
  EXPECT_TRUE(Tools::RightIsChinese(kZhong + "a"));
  EXPECT_FALSE(Tools::RightIsChinese("a" + kZhong));
  EXPECT_TRUE(Tools::RightIsChinese((kZhong + "a").c_str()));
  // 0xFFFFFFFF lies above U+10FFFF, so the result for empty text cannot be mistaken for a
  // character.
  EXPECT_EQ(Tools::GetUnicode(""), char32_t{0xFFFFFFFF});
  EXPECT_EQ(Tools::GetUnicode(kZhong + "a"), char32_t{0x4E2D});
}

TEST(Utf8Tools, DecodingRejectsMalformedText) {
  const std::string cases[] = {
      "\xC0\xAF",                  // overlong "/"
      "\xE0\x80\xAF",              // overlong three bytes
      "\xF0\x80\x80\xAF",          // overlong four bytes
      "\xED\xA0\x80",              // surrogate
      "\xF4\x90\x80\x80",          // above U+10FFFF
      "\xF8\x88\x80\x80\x80",      // five bytes
      "\xE4\xB8",                  // cut
      "\x80",                      // stray continuation
  };
  for (const std::string& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c));
    EXPECT_THROW(Tools::GetUnicode(c), std::range_error);
    EXPECT_THROW(Tools::AllIsChinese(c), std::range_error);
    EXPECT_THROW(Tools::RightIsChinese(c), std::range_error);
  }
  EXPECT_THROW(Tools::HasChinese("\xF8\x88\x80\x80\x80"), std::range_error);
  EXPECT_EQ(Tools::GetUnicode("\xF4\x8F\xBF\xBF"), char32_t{0x10FFFF});
}

// glibc's converter is the reference for which sequences are valid UTF-8.
class Iconv {
 public:
  Iconv() : cd_(iconv_open("UTF-32LE", "UTF-8")) {}
  ~Iconv() { iconv_close(cd_); }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  bool accepts(const std::string& bytes) {
    // Resets the conversion state, so a sample rejected earlier cannot affect this one.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string in = bytes;
    // Samples have at most four bytes, so at most four code points of four bytes come out; those
    // 16 bytes fit, and a full buffer cannot be the cause of a failure.
    char out[64];
    char* in_ptr = in.data();
    char* out_ptr = out;
    std::size_t in_left = in.size();
    std::size_t out_left = sizeof out;
    const std::size_t result = iconv(cd_, &in_ptr, &in_left, &out_ptr, &out_left);
    return result != static_cast<std::size_t>(-1) && in_left == 0;
  }

 private:
  iconv_t cd_;
};

TEST(Utf8Tools, DecoderAgreesWithIconvOnShortSequences) {
  // These bytes straddle the limits that depend on the lead byte, such as 8F and 90 after F4, or
  // 9F and A0 after E0 and ED. With the 255 by 255 pairs they make 668,355 samples.
  const unsigned char tails[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F,
                                 0xA0, 0xBF, 0xC0, 0xC2, 0xE0, 0xF0, 0xFF};
  std::vector<std::string> samples;
  for (int a = 1; a < 256; ++a) {
    for (int b = 1; b < 256; ++b) {
      samples.push_back({static_cast<char>(a), static_cast<char>(b)});
    }
    for (unsigned char b : tails) {
      for (unsigned char c : tails) {
        // Decoding stops at a NUL while iconv reads on, so a sample with a zero byte would be
        // judged over different lengths.
        if (b == 0 || c == 0) continue;
        samples.push_back({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)});
        for (unsigned char d : tails) {
          if (d == 0) continue;
          samples.push_back({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c),
                             static_cast<char>(d)});
        }
      }
    }
  }
  Iconv reference;
  for (const std::string& s : samples) {
    // GetUnicode returns the first code point but must refuse a fault anywhere in the text: 41 80
    // has to throw although its first character is valid.
    bool decoded = true;
    try {
      (void)Tools::GetUnicode(s);
    } catch (const std::range_error&) {
      decoded = false;
    }
    ASSERT_EQ(decoded, reference.accepts(s)) << testing::PrintToString(s);
  }
}

TEST(Utf8Tools, UnsupportedScriptTestsFailInsteadOfExiting) {
  using Test = nuvesk::common::Result<bool> (*)(const std::string&);
  const Test tests[] = {Tools::HasMonI, Tools::HasMonO, Tools::HasUig, Tools::HasKaz,
                        Tools::HasIii, Tools::HasKor, Tools::HasZha, Tools::HasTib};
  for (Test test : tests) {
    // Neither empty text nor a stray byte gives a character to classify, so the answer is a plain
    // false; the error appears once a real character is reached.
    const auto empty = test("");
    ASSERT_TRUE(empty.ok());
    EXPECT_FALSE(*empty);
    const auto stray = test("\x80");
    ASSERT_TRUE(stray.ok());
    EXPECT_FALSE(*stray);
    EXPECT_FALSE(test("a").ok());
  }
  testing::internal::CaptureStdout();
  const auto result = Tools::IsUig(U'a');
  const std::string printed = testing::internal::GetCapturedStdout();
  ASSERT_FALSE(result.ok());
  EXPECT_NE(result.error().message.find("uig is uig func"), std::string::npos);
  EXPECT_NE(printed.find("] unsupport: uig is uig func\n"), std::string::npos) << printed;
}

TEST(Utf8Tools, DelimiterSplits) {
  struct Case {
    const char* name;
    std::string text;
    Strings split;
    Strings kept;
    Strings with_empty;
    Strings enabled;
  };
  // For "a;;b;c;" the plain split drops the empty item, the keeping one leaves the delimiter at
  // the end of its item, and the other two keep inner and leading empty items but add none after a
  // closing delimiter.
  const Case cases[] = {
      {"inner and trailing", "a;;b;c;", {"a", "b", "c"}, {"a;", ";", "b;", "c;"},
       {"a", "", "b", "c"}, {"a", "", "b", "c"}},
      {"leading", ";a", {"a"}, {";", "a"}, {"", "a"}, {"", "a"}},
      {"empty", "", {}, {}, {}, {}},
      {"no delimiter", "abc", {"abc"}, {"abc"}, {"abc"}, {"abc"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Split appends to its output, so the old item must still come first; it is removed before the
    // comparison.
    Strings split{"old"};
    Tools::Split(c.text, ";", split, false);
    split.erase(split.begin());
    EXPECT_EQ(split, c.split);
    Strings kept;
    Tools::Split(c.text, ";", kept, true);
    EXPECT_EQ(kept, c.kept);
    Strings with_empty;
    Tools::SplitWithEmptyItem(c.text, ";", with_empty);
    EXPECT_EQ(with_empty, c.with_empty);
    Strings enabled;
    Tools::SplitEmptyItemEnable(c.text, ';', enabled);
    EXPECT_EQ(enabled, c.enabled);

    std::vector<Tools::Range> ranges;
    Tools::Split(c.text, ";", ranges, true);
    Strings from_ranges;
    for (const auto& [first, last] : ranges) from_ranges.emplace_back(first, last);
    EXPECT_EQ(from_ranges, c.kept);
  }
}

TEST(Utf8Tools, SplitByTheEarliestOfSeveralDelimiters) {
  Strings out;
  // The match furthest left wins, and at the same position the delimiter listed first: with "-"
  // ahead, "--" is cut as two single ones; with "--" ahead it is taken whole.
  Tools::Split("a--b-c", Strings{"-", "--"}, out, true);
  EXPECT_EQ(out, (Strings{"a-", "-", "b-", "c"}));
  out.clear();
  Tools::Split("a--b-c", Strings{"--", "-"}, out, true);
  EXPECT_EQ(out, (Strings{"a--", "b-", "c"}));
  out.clear();
  // A delimiter counts up to its first NUL.
  Tools::Split("a;b", std::string(";\0x", 3), out, false);
  EXPECT_EQ(out, (Strings{"a", "b"}));
  out.clear();
  // An empty delimiter never matches instead of looping forever.
  Tools::Split("ab", "", out, false);
  EXPECT_EQ(out, (Strings{"ab"}));
}

TEST(Utf8Tools, SplitByLineBreak) {
  // A carriage return is removed just when a line feed follows it, and a closing line feed opens
  // no further item.
  const std::pair<std::string, Strings> cases[] = {
      {"a\r\n\nb", {"a", "", "b"}},
      {"a\n", {"a"}},
      {"\n", {""}},
      {"a\rb\r\n", {"a\rb"}},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(testing::PrintToString(text));
    Strings out;
    Tools::SplitByLineBreak(text, out);
    EXPECT_EQ(out, expected);
  }
}

TEST(Utf8Tools, CharacterSplitsTreatStrayBytesDifferently) {
  const std::string text = "a" + kZhong + "\x80" "b";
  Strings characters;
  Tools::Split(text, characters);
  EXPECT_EQ(characters, (Strings{"a", kZhong, "b"}));
  std::vector<Tools::Range> ranges;
  // The string version skips the stray byte and goes on to b, while the range version stops there,
  // which leaves two ranges.
  Tools::Split(text, ranges);
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_EQ(std::string(ranges[1].first, ranges[1].second), kZhong);
}

TEST(Utf8Tools, TrimmingAndSpaceHandling) {
  using Edit = void (*)(std::string&);
  struct Case {
    const char* name;
    Edit edit;
    std::string in;
    std::string out;
  };
  // RemoveSpace looks at both neighbours: a blank stays, cut to one, between letters or between a
  // letter and a digit, and goes between digits or beside a Chinese character. MergeSpacesCntrl
  // turns a run of blanks and tabs into one blank, but a line feed in the run wins, so "a \n b"
  // becomes "a\nb".
  const Case cases[] = {
      {"trim", Tools::Trim, " \t a b\x7F\n", "a b"},
      {"trim all", Tools::Trim, " \t\t ", ""},
      {"trim right", Tools::TrimRight, " a \r\n", " a"},
      {"trim right ctrl", Tools::TrimRightCtrl, "a \r\n", "a "},
      {"merge spaces", Tools::MergeSpaces, "a  b \t  c", "a b \t c"},
      {"remove all space", Tools::RemoveAllSpace, " a\tb\r\nc\x0B\x0C", "abc"},
      {"merge space and tab", Tools::MergeSpacesCntrl, "a \tb", "a b"},
      {"merge run with line feed", Tools::MergeSpacesCntrl, "a \n b", "a\nb"},
      {"merge control run", Tools::MergeSpacesCntrl, "a\x01 b\x7F", "a\x01" "b\x7F"},
      {"remove space latin", Tools::RemoveSpace, "x   y", "x y"},
      {"remove space chinese", Tools::RemoveSpace, kZhong + " " + kWen, kZhong + kWen},
      {"remove space digits", Tools::RemoveSpace, " 1 2 ", "12"},
      {"remove space letter and digit", Tools::RemoveSpace, "1 a", "1 a"},
      {"remove space chinese and latin", Tools::RemoveSpace, kZhong + " a", kZhong + "a"},
      {"mid chinese", Tools::RemoveSpaceMidChinese, kZhong + " " + kWen, kZhong + kWen},
      // A space next to a space has no Chinese neighbour on that side.
      {"mid chinese after double space", Tools::RemoveSpaceMidChinese,
       kZhong + "  " + kWen + " " + kZhong, kZhong + "  " + kWen + kZhong},
      {"mid chinese and latin", Tools::RemoveSpaceMidChinese, kZhong + " a", kZhong + " a"},
      {"leading space stops", Tools::RemoveSpaceMidChinese, " " + kZhong + " " + kWen,
       " " + kZhong + " " + kWen},
      {"filter keeps valid text", Tools::FilterNonUTF8Chars, "ab" + kZhong, "ab" + kZhong},
      {"filter drops nul and stray bytes", Tools::FilterNonUTF8Chars,
       std::string("a\0\x80", 3) + kZhong + "\xC3", "a" + kZhong},
      {"filter drops rejected forms", Tools::FilterNonUTF8Chars,
       "\xF8\x88\x80\x80\x80" "a\xED\xA0\x80\xC0\xAF", "a"},
      {"filter empty", Tools::FilterNonUTF8Chars, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = c.in;
    c.edit(text);
    EXPECT_EQ(text, c.out);
  }
}

TEST(Utf8Tools, TrimNarrowsARange) {
  const char* text = "  ab \t";
  int begin = 0;
  int end = 6;
  // The end comes before the beginning in the argument list. Both are offsets with the end
  // exclusive, so 2 and 4 enclose "ab"; for a blank text the beginning moves up to the end and
  // nothing is left.
  Tools::Trim(text, end, begin);
  EXPECT_EQ(begin, 2);
  EXPECT_EQ(end, 4);
  const char* blank = "   ";
  begin = 0;
  end = 3;
  Tools::Trim(blank, end, begin);
  EXPECT_EQ(begin, 3);
  EXPECT_EQ(end, 3);
}

TEST(Utf8Tools, MergeSpacesCntrlOnItems) {
  Strings items{"a", "", " ", "\t", "b", "\n", "c", " x"};
  Tools::MergeSpacesCntrl(items);
  EXPECT_EQ(items, (Strings{"a", " ", "b", "\n", "c", " x"}));
  Strings leading{" ", " y", "z"};
  Tools::MergeSpacesCntrl(leading);
  EXPECT_EQ(leading, (Strings{" ", "z"}));
}

TEST(Utf8Tools, RemoveSpaceKeepsJoinedItemsWhenDecodingFails) {
  // C0 AF cannot be decoded. By then a and b have been joined and stored, so a caller that catches
  // the exception finds "a b" and not the original text.
  std::string text = "a b \xC0\xAF c";
  EXPECT_THROW(Tools::RemoveSpace(text), std::range_error);
  EXPECT_EQ(text, "a b");
}

TEST(Utf8Tools, Positions) {
  // Offsets are a 0, b 1, the blank 2, kZhong 3 to 5 and c 6. The limit is exclusive, so 6 still
  // includes kZhong whole.
  const std::string text = "ab " + kZhong + "c";  // 7 bytes
  EXPECT_EQ(Tools::LeftWordBeginPos(text, 0, 6), 3);
  // A character cut by `to` does not count: the end of the one before it.
  EXPECT_EQ(Tools::LeftWordBeginPos(text, 0, 5), 3);
  EXPECT_EQ(Tools::LeftWordBeginPos(text, 0, 7), 6);
  // A limit beyond the text, a start at its end or before it, and a start inside a character give
  // -1, as does a space search that finds none.
  EXPECT_EQ(Tools::LeftWordBeginPos(text, 0, 8), -1);
  EXPECT_EQ(Tools::LeftWordBeginPos(text, 7, 7), -1);
  EXPECT_EQ(Tools::LeftWordBeginPos(text, -1, 3), -1);
  EXPECT_EQ(Tools::LeftWordBeginPos(text, 4, 6), -1);
  EXPECT_EQ(Tools::LeftWordBeginPos(text, 6), 3);
  EXPECT_EQ(Tools::LeftWordBeginPos(text, 5), 3);
  EXPECT_EQ(Tools::LeftWordBeginPos(text, 1), 0);
  EXPECT_EQ(Tools::LeftSpaceBeginPos(text, 0, 7), 2);
  EXPECT_EQ(Tools::LeftSpaceBeginPos(text, 3, 7), -1);
  EXPECT_EQ(Tools::LeftSpaceBeginPos(text, 0, 9), -1);
}

TEST(Utf8Tools, RightChar) {
  EXPECT_EQ(Tools::RightChar("abc" + kZhong), kZhong);
  EXPECT_EQ(Tools::RightChar("hello world"), "d");
  EXPECT_EQ(Tools::RightChar(""), "");
  EXPECT_EQ(Tools::RightChar("\x80\x80"), "");
  // A stray byte after the last character is not part of it.
  EXPECT_EQ(Tools::RightChar(kZhong + "\x80"), kZhong);
  EXPECT_EQ(Tools::RightChar("a" + kZhong + "\x80\x80"), kZhong);
}

TEST(Utf8Tools, Replacement) {
  std::string text = "aaaa";
  // Inserted text is not searched again, or "aaaa" would shrink to "a" and the change from b to bb
  // below would not end.
  Tools::StringReplace(text, "aa", "a");
  EXPECT_EQ(text, "aa");
  text = "abab";
  Tools::StringReplace(text, "b", "bb");
  EXPECT_EQ(text, "abbabb");
  Tools::StringReplace(text, "", "x");
  EXPECT_EQ(text, "abbabb");
  text = "a\r\nb\nc\rd";
  // The pair \r\n counts as one break and gives one blank; a lone \r stays.
  Tools::ReplaceByLineBreak(text, " ");
  EXPECT_EQ(text, "a b c\rd");
}

}  // namespace
