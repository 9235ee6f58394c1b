/*
 * Types keys into an input session wired to a fake host and checks the host's text after the
 * automatic edits: a double space that becomes a period, Enter that continues a numbered list,
 * symbols that turn ASCII between digits, and the spaces of Chinese and Tibetan. Typically start()
 * gives host and session the same preceding text, then keys follow. A key the session refuses
 * reaches the host's text only through press(); a direct handle() call just reports the refusal.
 * The tests move the clock by advancing the main queue.
 */
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TolvCore/Engine/mvf_encoder.h"
#include "TolvCore/tests/Session/session_fakes.h"

namespace tolv::core {
namespace {

using namespace std::chrono_literals;
using testing::digitKey;
using testing::engineWordsOnly;
using testing::intercepting;
using testing::letter;
using testing::SessionHarness;
using testing::shifted;

class TypingAutomation : public ::testing::Test {
 protected:
  // The session reads seconds as a double while the tests advance whole milliseconds, so a gap of
  // 350 ms reaches it as a difference of two rounded doubles.
  void SetUp() override {
    // The manual clock of the main queue times the spaces.
    h.session->setNowProvider([this] { return std::chrono::duration<double>(h.mainQueue.now()).count(); });
  }
  // Tests with a table call this once per row on the same harness. The host's text is set first,
  // so it already holds textBefore when the session starts.
  void start(Language language, SessionSettings settings, std::string textBefore = "") {
    h.client->setText(textBefore);
    h.start(language, nullptr, settings, textBefore);
  }
  // A key the session does not take goes on to the host, which types it.
  void press(const KeyStroke& key, std::string_view hostTypes) {
    // Exactly one side types: when handle() returns true the session has dealt with the key, and
    // inserting hostTypes as well would double it.
    if (!h.session->handle(key)) h.client->insertText(hostTypes);
  }
  void space() { press(KeyStroke::space, " "); }
  void enter() { press(KeyStroke::enter, "\n"); }

  // A new harness comes with each test, but the rows of one test's table share it, so the clock
  // keeps the time that earlier rows reached.
  SessionHarness h;
};

// The window includes its end: at exactly 350 ms the second space still counts, and the first one
// is replaced, giving "word. " and not "word . ".
TEST_F(TypingAutomation, ADoubleSpaceWithinTheWindowEndsTheSentence) {
  start(Language::latin, intercepting(Language::latin), "word");
  space();
  h.mainQueue.advance(350ms);
  space();
  EXPECT_EQ(h.client->rendering(), "word. |");
}

TEST_F(TypingAutomation, ADoubleSpaceJustOutsideTheWindowStaysTwoSpaces) {
  start(Language::latin, intercepting(Language::latin), "word");
  space();
  h.mainQueue.advance(360ms);
  space();
  EXPECT_EQ(h.client->rendering(), "word  |");
}

TEST_F(TypingAutomation, TwoSpacesTheWindowApartEndTheSentenceWhateverTheClockReads) {
  // Uptimes must rise from row to row, because the shared clock only moves forward. The first row
  // ends at 50 + 350 = 400 ms, so the second advances 600 ms to reach 1000. The 351 ms row keeps
  // any rounding tolerance below one millisecond.
  struct Case {
    std::chrono::milliseconds firstSpace;  // the uptime of the first space
    std::chrono::milliseconds apart;
    const char* after;
  };
  // At these uptimes the seconds between the spaces, subtracted, come out
  // above 0.35.
  const Case cases[] = {
      {50ms, 350ms, "word. |"},     {1000ms, 350ms, "word. |"},   {2500ms, 350ms, "word. |"},
      {100050ms, 350ms, "word. |"}, {101000ms, 351ms, "word  |"}, {102000ms, 360ms, "word  |"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.firstSpace.count()) + " ms, then " + std::to_string(c.apart.count()) +
                 " ms");
    start(Language::latin, intercepting(Language::latin), "word");
    ASSERT_LE(h.mainQueue.now(), c.firstSpace);
    h.mainQueue.advance(c.firstSpace - h.mainQueue.now());
    space();
    h.mainQueue.advance(c.apart);
    space();
    EXPECT_EQ(h.client->rendering(), c.after);
  }
}

// No time passes between the two spaces, so only the text before them decides. With "word " the
// first space makes two and the second replaces both by ". ". With "word  " nothing arms, and all
// four spaces stay.
TEST_F(TypingAutomation, OnlyASpaceAfterAWordOrAfterOneSpaceArms) {
  struct Case {
    const char* textBefore;
    const char* after;
  };
  // "word " ends in the automatic space after a committed word, which goes too.
  const Case cases[] = {
      {"word", "word. "}, {"word ", "word. "},    {"word  ", "word    "},
      {"", "  "},         {"line\n", "line\n  "}, {"a\t", "a\t  "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.textBefore);
    start(Language::latin, intercepting(Language::latin), c.textBefore);
    space();
    space();
    EXPECT_EQ(h.client->text(), c.after);
  }
}

// The first space both commits "ok" and adds the space after it, and that one key is enough to arm
// the period.
TEST_F(TypingAutomation, ASpaceAfterTheRawKeysArmsThePeriod) {
  start(Language::latin, intercepting(Language::latin));
  ASSERT_TRUE(h.session->handle(letter("o")));
  ASSERT_TRUE(h.session->handle(letter("k")));
  space();
  ASSERT_EQ(h.client->rendering(), "ok |");
  space();
  EXPECT_EQ(h.client->rendering(), "ok. |");
}

TEST_F(TypingAutomation, AnotherKeyBetweenTheSpacesDisarms) {
  start(Language::latin, intercepting(Language::latin), "word");
  space();
  // The empty host text leaves the document as it was, so the key in between is the only
  // difference from a double space that would end the sentence.
  press(KeyStroke::arrowLeft, "");
  space();
  EXPECT_EQ(h.client->text(), "word  ");
}

TEST_F(TypingAutomation, WithTheSwitchOffTwoSpacesStayTwoSpaces) {
  SessionSettings settings = intercepting(Language::latin);
  settings.doubleSpacePeriod = false;
  start(Language::latin, settings, "word");
  space();
  space();
  EXPECT_EQ(h.client->text(), "word  ");
}

// Whatever the first space typed is gone from the result. Latin, Cyrillic, Uyghur, Kazakh and
// ASCII Chinese periods bring a space after them; the Chinese full stop, the Tibetan shad and the
// Mongolian period do not.
TEST_F(TypingAutomation, EachLanguageEndsTheSentenceWithItsOwnPeriod) {
  struct Case {
    const char* name;
    Language language;
    const char* word;
    std::string written;
    // Only the second Chinese row turns this off, which changes "。" into ". " with its space.
    bool chinesePunctuation = true;
    // In the Menksoft row the word put in by start() stays as it is; only the period is expected
    // in the encoding, so its text comes from the encoder.
    MongolianEncoding encoding = MongolianEncoding::unicode;
  };
  const Case cases[] = {
      {"Latin", Language::latin, "word", "word. "},
      {"Cyrillic Mongolian", Language::mnCyrl, "сайн", "сайн. "},
      {"Uyghur", Language::ug, "ياخشى", "ياخشى۔ "},
      {"Kazakh", Language::kkArab, "جاقسى", "جاقسى۔ "},
      {"Chinese", Language::zh, "你好", "你好。"},
      {"Chinese, ASCII punctuation", Language::zh, "你好", "你好. ", false},
      {"Tibetan", Language::bo, "ཀ", "ཀ།"},
      {"traditional Mongolian", Language::mvf, "ᠠ", "ᠠ᠃"},
      {"traditional Mongolian, Menksoft", Language::mvf, "ᠠ",
       "ᠠ" + MvfEncoder::encode("᠃", MongolianEncoding::menksoft), true, MongolianEncoding::menksoft},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SessionSettings settings = intercepting(c.language);
    settings.zhPunctChinese = c.chinesePunctuation;
    settings.mvfEncoding = c.encoding;
    start(c.language, settings, c.word);
    space();
    space();
    EXPECT_EQ(h.client->text(), c.written);
  }
}

// The text before the caret fills the context at the start. After the period it must be empty and
// also not marked dirty.
TEST_F(TypingAutomation, ThePeriodForgetsTheSentenceContext) {
  start(Language::latin, intercepting(Language::latin), "good morning");
  ASSERT_FALSE(h.session->contextTokens().empty());
  space();
  space();
  EXPECT_TRUE(h.session->contextTokens().empty());
  EXPECT_FALSE(h.session->contextDirty());
}

TEST_F(TypingAutomation, EnterAfterANumberedLineStartsTheNextNumber) {
  start(Language::latin, intercepting(Language::latin), "1. milk\n");
  ASSERT_TRUE(h.session->handle(digitKey(3)));
  ASSERT_TRUE(h.session->handle(letter(".")));
  // The number comes from the line being left, "3.", and not from "1. milk" above it, so the next
  // line gets 4 and not 2.
  EXPECT_TRUE(h.session->handle(KeyStroke::enter));
  EXPECT_EQ(h.client->rendering(), "1. milk\n3.\n4.|");

  EXPECT_TRUE(h.session->handle(KeyStroke::backspace)) << "the whole number goes at once";
  EXPECT_EQ(h.client->rendering(), "1. milk\n3.\n|");
  EXPECT_FALSE(h.session->handle(KeyStroke::backspace)) << "the next one is the host's";
}

// Each row breaks one condition of numbering: the line must be nothing but the number and its
// mark, Shift must be up and the switch on.
TEST_F(TypingAutomation, EnterElsewhereGoesOnAsAPlainEnter) {
  struct Case {
    const char* name;
    const char* typed;
    bool shift = false;
    bool numbering = true;
  };
  const Case cases[] = {
      {"text after the number", "2. a"}, {"Shift", "2.", true},  {"switched off", "2.", false, false},
      {"four digits", "1234."},          {"not a number", "b."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SessionSettings settings = intercepting(Language::latin);
    settings.autoNumbering = c.numbering;
    start(Language::latin, settings);
    // Without a commit Enter would be refused for that reason alone, and the rows would prove
    // nothing about their own. The setText() below then replaces the comma.
    ASSERT_TRUE(h.session->handle(letter(","))) << "something was committed";
    h.client->setText(c.typed);
    const KeyStroke key = c.shift ? shifted(KeyStroke::enter) : KeyStroke::enter;
    EXPECT_FALSE(h.session->handle(key));
    EXPECT_EQ(h.client->text(), c.typed);
  }
}

// "3." is a valid numbering prefix and the switch is as in the numbering test, so the missing
// commit is what stops it.
TEST_F(TypingAutomation, EnterNeverNumbersBeforeTheFirstCommit) {
  start(Language::latin, intercepting(Language::latin), "3.");
  EXPECT_FALSE(h.session->handle(KeyStroke::enter));
  EXPECT_EQ(h.client->text(), "3.");
}

// The whole line has to match, so a leading space or "1.5" fails. Digits are ASCII only, leading
// zeros count towards the three but drop out of the value ("007." gives 7), and the mark is kept
// as typed for the next line.
TEST_F(TypingAutomation, ANumberingPrefixIsANumberOfUpToThreeDigitsAndItsMark) {
  using Prefix = InputSession::NumberingPrefix;
  struct Case {
    const char* line;
    std::optional<Prefix> prefix;
  };
  const Case cases[] = {
      {"12.", Prefix{12, "."}},   {"1、", Prefix{1, "、"}}, {"7．", Prefix{7, "．"}},
      {"999.", Prefix{999, "."}}, {"007.", Prefix{7, "."}}, {"1234.", std::nullopt},
      {"a.", std::nullopt},       {".", std::nullopt},      {"1", std::nullopt},
      {"1.5", std::nullopt},      {"１.", std::nullopt},    {" 1.", std::nullopt},
      {"1。", std::nullopt},      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(InputSession::numberingPrefix(c.line), c.prefix);
  }
}

// A digit is needed in front as well as behind: "A。1" keeps its Chinese stop. The text is compared
// after the last key, so the rows do not fix at which key the symbol changes.
TEST_F(TypingAutomation, ChineseSymbolsBetweenDigitsTurnAscii) {
  struct Case {
    const char* name;
    std::vector<const char*> keys;
    const char* written;
  };
  const Case cases[] = {
      {"decimal", {"3", "。", "1"}, "3.1"},
      {"thousands", {"1", "，", "0", "0", "0"}, "1,000"},
      {"time", {"1", "2", "：", "3", "0"}, "12:30"},
      {"after a letter", {"A", "。", "1"}, "A。1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start(Language::zh, intercepting(Language::zh));
    for (const char* key : c.keys) {
      // The first byte is enough: the bytes of a multi-byte UTF-8 character such as "，" lie
      // outside the range of the ASCII digits.
      const bool digit = key[0] >= '0' && key[0] <= '9';
      ASSERT_TRUE(h.session->handle(digit ? digitKey(key[0] - '0') : shifted(letter(key))));
    }
    EXPECT_EQ(h.client->text(), c.written);
  }
}

// One flag drives both settings. When false, conversion is off; when true, it is on but full-width
// ASCII overrides it, and the typed digit itself becomes "１".
TEST_F(TypingAutomation, SymbolsAfterDigitsStayWithTheSwitchOffOrFullWidthOn) {
  for (const bool fullwidth : {false, true}) {
    SCOPED_TRACE(fullwidth ? "full-width ASCII" : "switch off");
    SessionSettings settings = intercepting(Language::zh);
    settings.symbolAutoconvert = fullwidth;
    settings.zhFullwidthAscii = fullwidth;
    start(Language::zh, settings, "3。");
    ASSERT_TRUE(h.session->handle(digitKey(1)));
    EXPECT_EQ(h.client->text(), fullwidth ? "3。１" : "3。1");
  }
}

// A gap of 100 ms is well inside the double-space window, yet both spaces stay.
TEST_F(TypingAutomation, ChineseFullWidthSpaceIsIdeographic) {
  SessionSettings settings = intercepting(Language::zh);
  settings.zhFullwidthAscii = true;
  start(Language::zh, settings, "你");
  EXPECT_TRUE(h.session->handle(KeyStroke::space));
  h.mainQueue.advance(100ms);
  EXPECT_TRUE(h.session->handle(KeyStroke::space)) << "never a period";
  EXPECT_EQ(h.client->text(), "你\u3000\u3000");
}

// Shift reverses the switch: a tsheg is typed when exactly one of the two is on. Each row presses
// a single key, so the double-space period plays no part.
TEST_F(TypingAutomation, TibetanSpaceTypesATshegOrASpaceByTheSwitch) {
  struct Case {
    bool spaceTsheg;
    bool shift;
    const char* written;
  };
  const Case cases[] = {
      {true, false, "ཀ་"},
      {true, true, "ཀ "},
      {false, true, "ཀ་"},
      {false, false, "ཀ "},  // the host's own space
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.spaceTsheg ? "tsheg switch on" : "off") + (c.shift ? ", Shift" : ""));
    SessionSettings settings = intercepting(Language::bo);
    settings.boSpaceTsheg = c.spaceTsheg;
    start(Language::bo, settings, "ཀ");
    press(c.shift ? shifted(KeyStroke::space) : KeyStroke::space, " ");
    EXPECT_EQ(h.client->text(), c.written);
  }
}

}  // namespace
}  // namespace tolv::core
