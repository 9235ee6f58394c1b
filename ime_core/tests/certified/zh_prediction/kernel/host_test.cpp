/*
 * Checks the window of text that a host keeps and what it derives from it. Hosts are made from
 * UTF-16 or UTF-8 and must hold at most 64 UTF-16 units, with the beginning-of-sentence flag
 * cleared once the front is cut. The later cases read the run of Chinese characters at the end and
 * the facts about what stands before it, then extend a host by a word.
 */
#include "certified/zh_prediction/kernel/host.h"

#include <gtest/gtest.h>

#include <string>

#include "text/utf16.h"

namespace ime::zh_prediction::kernel {
namespace {

Host host(std::string_view text, bool bos) { return *Host::from_text(text, bos); }

std::u16string repeated(std::u16string_view unit, std::size_t count) {
  std::u16string out;
  for (std::size_t i = 0; i < count; ++i) out += unit;
  return out;
}

TEST(Host, KeepsTheLastSixtyFourUnitsAndItsFlagOnlyWhenNothingWasCut) {
  const Host empty = *Host::from_utf16(u"", true);
  EXPECT_EQ(empty.text(), "");
  EXPECT_TRUE(empty.bos());
  EXPECT_EQ(empty.segment().run, "");
  EXPECT_TRUE(empty.segment().bos);
  EXPECT_TRUE(empty.effective_bos());
  EXPECT_FALSE(empty.after_digit());

  const Host full = *Host::from_utf16(repeated(u"中", 64), true);
  EXPECT_TRUE(full.bos());
  EXPECT_EQ(utf16::from_utf8(full.text()).size(), 64u);
  // The 65th unit pushes out the letter, which leaves the same text as the full window but without
  // the flag.
  const Host cut = *Host::from_utf16(u"a" + repeated(u"中", 64), true);
  EXPECT_FALSE(cut.bos());
  EXPECT_EQ(cut.text(), full.text());
}

TEST(Host, DropsALowSurrogateThatStartsTheWindow) {
  // 𠅤 (U+20164) is two units; cutting 65 units between them keeps 63.
  const std::u16string units = u"\U00020164" + repeated(u"中", 63);
  ASSERT_EQ(units.size(), 65u);
  // The last 64 units begin with the second half of the pair. Dropping it leaves the 63 copies of
  // 中.
  const Host cut = *Host::from_utf16(units, true);
  EXPECT_EQ(utf16::from_utf8(cut.text()).size(), 63u);
  EXPECT_FALSE(cut.bos());
  // A lone low surrogate at the start is dropped even when nothing was cut.
  const Host lone = *Host::from_utf16(u"\xDC00中", true);
  EXPECT_EQ(lone.text(), "中");
  // The flag was passed as true, so dropping the unit counts as a cut.
  EXPECT_FALSE(lone.bos());
}

TEST(Host, RefusesUnpairedSurrogatesInsideTheWindow) {
  // Covers a high surrogate at the end, a low one in the middle and a high one before a letter.
  // The last literal is split because the letter a would otherwise be read as part of the hex
  // escape.
  for (const std::u16string& units : {std::u16string(u"中\xD800"), std::u16string(u"中\xDC00中"),
                                      std::u16string(u"\xD800"
                                                     u"a")}) {
    const auto made = Host::from_utf16(units, false);
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().message, "invalid_nonleading_utf16_surrogate");
  }
}

TEST(Host, DerivesTheSegmentAndWhatStandsBeforeIt) {
  struct Case {
    const char* text;
    bool bos;
    const char* run;
    bool segment_bos;
    bool effective_bos;
    bool after_digit;
  };
  // Sentence marks such as 。, ? and … make the run effectively begin a sentence, also across
  // blanks, while a full stop in ASCII or a comma does not. A digit counts only directly before
  // the run. The segment's own flag needs the run to reach the start of a flagged text, so leading
  // blanks already clear it.
  const Case cases[] = {
      {"你好。我们", true, "我们", false, true, false},
      {"你好。我们", false, "我们", false, true, false},
      {"你好。  我们", false, "我们", false, true, false},
      {"你好。\u3000我们", false, "我们", false, true, false},
      {"  我们", true, "我们", false, false, false},
      {"你好.我们", false, "我们", false, false, false},
      {"你好，我们", false, "我们", false, false, false},
      {"a?\t我们", false, "我们", false, true, false},
      {"见…我", false, "我", false, true, false},
      {"3个", true, "个", false, false, true},
      {"3 个", true, "个", false, false, false},
      {"\uFF13个", false, "个", false, false, true},
      {"中文abc", true, "", false, false, false},
      {"我们", true, "我们", true, true, false},
      {"〇𠅤", false, "〇𠅤", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Host h = host(c.text, c.bos);
    EXPECT_EQ(h.segment().run, c.run);
    EXPECT_EQ(h.segment().bos, c.segment_bos);
    EXPECT_EQ(h.effective_bos(), c.effective_bos);
    EXPECT_EQ(h.after_digit(), c.after_digit);
  }
}

TEST(Host, AdvanceAppendsTheWordAndCutsTheWindowAgain) {
  const Host sixty = *Host::from_utf16(repeated(u"中", 60), true);
  const Host four = *sixty.advance("我们你好");
  EXPECT_EQ(utf16::from_utf8(four.text()).size(), 64u);
  EXPECT_TRUE(four.bos());
  // 60 and 6 units make 66, so two are cut from the front and the flag goes with them. The 4 units
  // above fit exactly.
  const Host six = *sixty.advance("我们你好世界");
  EXPECT_EQ(utf16::from_utf8(six.text()).size(), 64u);
  EXPECT_FALSE(six.bos());
  EXPECT_TRUE(six.text().ends_with("世界"));
  // Each 中 takes three bytes in UTF-8, so 60 of them are 180 bytes. Advancing returns a new host.
  EXPECT_EQ(sixty.text().size(), 180u);  // unchanged
}

}  // namespace
}  // namespace ime::zh_prediction::kernel
