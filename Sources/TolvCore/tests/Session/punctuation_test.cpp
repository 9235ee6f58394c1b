/*
 * Checks what reaches the host when a mark is typed: it commits waiting keys first, may be
 * converted between ASCII and Chinese forms, may bring a closing partner, and may step over a
 * partner already there. Keys go in through the session, and the client's rendering shows the
 * host's text with | at the caret. The list of pending closes links an opening mark to the key
 * that later closes it, and it must be forgotten once the caret has left the pair. Further tests
 * follow the effect of marks on the automatic space, the context tokens and direct mode.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TolvCore/tests/Session/session_fakes.h"

namespace tolv::core {
namespace {

using testing::digitKey;
using testing::engineWordsOnly;
using testing::FakeCandidateEngine;
using testing::intercepting;
using testing::letter;
using testing::RecordingSessionDelegate;
using testing::SessionHarness;
using testing::shifted;

class Punctuation : public ::testing::Test {
 protected:
  void SetUp() override {
    engine->completions["s"] = {"сайн"};
    engine->completions["sa"] = {"сайн", "сайхан"};
    engine->completions["a"] = {"abc"};
    h.session->setDelegate(delegate);
  }
  void start(Language language, SessionSettings settings,
             std::optional<std::string> textBefore = std::nullopt) {
    // The host gets the same text that the session is told of, so both begin in agreement.
    // value_or copies it, which leaves the original intact for the move below.
    h.client->setText(textBefore.value_or(""));
    // Chinese runs without an engine, so the words set up above play no part in its tests.
    h.start(language, language == Language::zh ? nullptr : engine, settings, std::move(textBefore));
  }
  void start(Language language) { start(language, intercepting(language)); }
  // Every key is the session's: none goes on to the host.
  void type(std::initializer_list<const char*> keys) {
    // A failed ASSERT_TRUE leaves this helper but not the test that called it; the key is printed
    // so that later failures can be traced to it.
    for (const char* key : keys) ASSERT_TRUE(h.session->handle(letter(key))) << key;
  }

  SessionHarness h;
  std::shared_ptr<FakeCandidateEngine> engine = std::make_shared<FakeCandidateEngine>();
  std::shared_ptr<RecordingSessionDelegate> delegate = std::make_shared<RecordingSessionDelegate>();
};

TEST_F(Punctuation, AMarkCommitsTheTypedKeysFirstAndIsWrittenAfterThem) {
  start(Language::latin);
  // The engine holds the word abc for this key, yet the mark commits the typed letter itself.
  type({"a", ","});
  EXPECT_EQ(h.client->rendering(), "a,|");
  EXPECT_FALSE(h.session->hasComposing());
}

TEST_F(Punctuation, ChineseQuotesOpenAndCloseInTurn) {
  SessionSettings settings = intercepting(Language::zh);
  // With pairs off there is no partner to step over, so the change from opening to closing form
  // has to come from the session's own quote state.
  settings.pairComplete = false;
  start(Language::zh, settings);
  type({"\"", "\"", "'", "'"});
  EXPECT_EQ(h.client->rendering(), "“”‘’|");
}

TEST_F(Punctuation, AChineseQuoteOpensAPairAndTheClosingQuoteStepsOverIt) {
  start(Language::zh);
  type({"\""});
  EXPECT_EQ(h.client->rendering(), "“|”");
  EXPECT_EQ(h.session->pendingPairCloses(), (std::vector<std::string>{"”"}));
  type({"\""});
  EXPECT_EQ(h.client->rendering(), "“”|") << "no third mark";
  EXPECT_TRUE(h.session->pendingPairCloses().empty());
  type({"\""});
  EXPECT_EQ(h.client->rendering(), "“”“|”") << "the quote state was closed again";
}

TEST_F(Punctuation, AStraightQuoteOpensAPairThatTheSameQuoteStepsOver) {
  start(Language::latin);
  // Both marks are the same character, so the pending close alone tells the second key to step
  // over and not to open another pair.
  type({"\""});
  EXPECT_EQ(h.client->rendering(), "\"|\"");
  type({"\""});
  EXPECT_EQ(h.client->rendering(), "\"\"|");
}

TEST_F(Punctuation, NestedPairsAreSteppedOverInnermostFirst) {
  start(Language::latin);
  type({"(", "[", "{"});
  EXPECT_EQ(h.client->rendering(), "([{|}])");
  // The closes wait in reverse order of opening: } stands right after the caret, then ], then ).
  // Each key moves the caret past one mark and writes nothing.
  type({"}", "]", ")"});
  EXPECT_EQ(h.client->rendering(), "([{}])|");
  EXPECT_TRUE(h.session->pendingPairCloses().empty());
}

TEST_F(Punctuation, BackspaceRightAfterAPairRemovesBothMarks) {
  start(Language::latin);
  type({"("});
  // Returning false passes the key on to the host. The session has removed the closing mark by
  // then, so the rendering shows the moment before the host's own deletion.
  EXPECT_FALSE(h.session->handle(KeyStroke::backspace)) << "the host deletes the opening mark itself";
  EXPECT_EQ(h.client->rendering(), "(|");
}

TEST_F(Punctuation, AClosingMarkAwayFromItsPairIsTypedAndForgetsThePendingCloses) {
  start(Language::latin);
  type({"(", "("});
  ASSERT_EQ(h.client->rendering(), "((|))");
  // The caret jumps from 2 to 4, behind both closing marks. No mark is left to step over, so the
  // key adds a fifth one, and both pending closes are dropped together.
  h.client->placeCaret(4);  // the user moved the caret where the session does not see it
  type({")"});
  EXPECT_EQ(h.client->rendering(), "(()))|");
  EXPECT_TRUE(h.session->pendingPairCloses().empty());
}

TEST_F(Punctuation, WithPairCompletionOffMarksAreWrittenAlone) {
  SessionSettings settings = intercepting(Language::latin);
  settings.pairComplete = false;
  start(Language::latin, settings);
  type({"(", ")"});
  EXPECT_EQ(h.client->rendering(), "()|");
  // Marks from a panel obey the same setting as typed ones.
  h.session->completePairAfterPanelInsert("(");
  EXPECT_EQ(h.client->rendering(), "()|");
}

TEST_F(Punctuation, WhereTheCaretMoveMayComeLateTheOpeningMarkStandsAlone) {
  // Pairing writes both marks and then moves the caret back between them. If that move could
  // arrive after the next typed text, the text would land behind the closing mark, so no partner
  // is written.
  h.client->takesCaretMovesInOrder = false;
  start(Language::zh);
  type({"("});
  EXPECT_EQ(h.client->rendering(), "（|");
  EXPECT_TRUE(h.session->pendingPairCloses().empty());
  // The quote left open closes with the next quote mark, as typed.
  type({"\"", "\""});
  EXPECT_EQ(h.client->rendering(), "（“”|");
  h.session->completePairAfterPanelInsert("《");
  EXPECT_EQ(h.client->rendering(), "（“”|") << "a panel's mark gets no partner either";
}

TEST_F(Punctuation, ChinesePunctuationOffWritesAsciiAndStepsOverAFullWidthClose) {
  SessionSettings settings = intercepting(Language::zh);
  settings.zhPunctChinese = false;
  start(Language::zh, settings, "（");
  // Typed marks become ASCII under this setting, so the full-width pair is set up through the
  // panel call. The typed ） must meet the waiting close before it is converted, or it would be
  // written as an ASCII mark.
  h.session->completePairAfterPanelInsert("（");
  ASSERT_EQ(h.client->rendering(), "（|）");
  type({"）"});
  EXPECT_EQ(h.client->rendering(), "（）|");
  // With no close waiting, full-width marks are turned into ASCII.
  type({"，", "；"});
  EXPECT_EQ(h.client->rendering(), "（）,;|");
}

TEST_F(Punctuation, ChineseSlashIsACaesuraOnlyWithBothSwitches) {
  struct Case {
    bool chinesePunctuation;
    bool slashCaesura;
    const char* written;
  };
  // The caesura switch refines Chinese punctuation and does nothing alone: false with true still
  // writes a plain slash.
  const Case cases[] = {{true, true, "、"}, {true, false, "/"}, {false, true, "/"}, {false, false, "/"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.chinesePunctuation ? "Chinese punctuation" : "ASCII punctuation") +
                 (c.slashCaesura ? ", caesura" : ""));
    SessionSettings settings = intercepting(Language::zh);
    settings.zhPunctChinese = c.chinesePunctuation;
    settings.zhSlashCaesura = c.slashCaesura;
    start(Language::zh, settings);
    type({"/"});
    EXPECT_EQ(h.client->text(), c.written);
  }
}

TEST_F(Punctuation, FullWidthAsciiWidensLettersAndDigitsButNotMarks) {
  // The marks follow the Chinese punctuation switch alone.
  for (const bool chinese : {true, false}) {
    SCOPED_TRACE(chinese ? "Chinese punctuation" : "ASCII punctuation");
    SessionSettings settings = intercepting(Language::zh);
    settings.zhFullwidthAscii = true;
    settings.zhPunctChinese = chinese;
    start(Language::zh, settings);
    ASSERT_TRUE(h.session->handle(digitKey(1)));
    ASSERT_TRUE(h.session->handle(shifted(letter("A"))));
    type({",", "?"});
    // U+FF11 and U+FF21 are the full-width 1 and A. They appear in both runs, while the comma and
    // question mark widen in the first run alone.
    EXPECT_EQ(h.client->text(), chinese ? "\uFF11\uFF21，？" : "\uFF11\uFF21,?");
  }
}

TEST_F(Punctuation, FullWidthFormsOfOneLetterOrDigit) {
  struct Case {
    const char* text;
    std::optional<std::string> widened;
  };
  // The text must be exactly one ASCII letter or digit. Its wide form lies 0xFEE0 higher, so A at
  // 0x41 becomes U+FF21; empty, longer, accented or already wide text has no result.
  const Case cases[] = {
      {"0", "０"},         {"9", "９"},         {"A", "Ａ"},          {"Z", "Ｚ"},
      {"a", "ａ"},         {"z", "ｚ"},         {"", std::nullopt},   {"12", std::nullopt},
      {"@", std::nullopt}, {"é", std::nullopt}, {"１", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(InputSession::zhFullwidthAlnum(c.text), c.widened);
  }
}

TEST_F(Punctuation, TypedMarksThatStepOverAClosingMark) {
  struct Case {
    const char* close;
    const char* typed;
    bool stepsOver;
  };
  // An ASCII key can stand for a full-width close, as ] does for both 】 and 」, but not for every
  // similar shape: 』 and 〉 are left out. It does not work in reverse, so a typed ） does not step
  // over an ASCII close.
  const Case cases[] = {
      {")", ")", true},   {"）", ")", true}, {"】", "]", true},  {"」", "]", true},  {"》", ">", true},
      {"”", "\"", true},  {"’", "'", true},  {"”", "”", true},   {")", "）", false}, {"』", "]", false},
      {"〉", ">", false}, {"}", ")", false}, {"\"", "”", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.close) + " " + c.typed);
    EXPECT_EQ(InputSession::typeOverTriggers(c.close, c.typed), c.stepsOver);
  }
}

TEST_F(Punctuation, APanelsOpeningMarkGetsItsClosingPartner) {
  start(Language::latin, intercepting(Language::latin), "《");
  h.session->completePairAfterPanelInsert("《");
  EXPECT_EQ(h.client->rendering(), "《|》");
  type({">"});
  EXPECT_EQ(h.client->rendering(), "《》|");

  h.client->setText("x");
  // The call accepts whatever the panel inserted; x opens no pair, so the text stays as it is.
  h.session->completePairAfterPanelInsert("x");
  EXPECT_EQ(h.client->rendering(), "x|");
}

TEST_F(Punctuation, ACommaAfterACommittedWordTakesTheAutomaticSpace) {
  start(Language::mnCyrl);
  type({"s", "a"});
  // Digit 1 picks the first of the two words set up for these keys, and the commit adds a space
  // after it. The first comma replaces that space; the second finds none and is simply appended.
  ASSERT_TRUE(h.session->handle(digitKey(1)));
  ASSERT_EQ(h.client->rendering(), "сайн |");
  type({","});
  EXPECT_EQ(h.client->rendering(), "сайн,|");

  type({","});
  EXPECT_EQ(h.client->rendering(), "сайн,,|") << "the space is taken once";
}

TEST_F(Punctuation, TibetanShadTakesThePlaceOfTheTshegBeforeIt) {
  start(Language::bo, intercepting(Language::bo), "ཀ་");
  type({"།"});
  EXPECT_EQ(h.client->text(), "ཀ།");
  // The letter before the tsheg decides: after ཀ the shad replaces it, but after ང the tsheg has
  // to stay, so both marks remain.
  h.client->setText("ང་");
  type({"།"});
  EXPECT_EQ(h.client->text(), "ང་།");
}

TEST_F(Punctuation, ASentenceEndForgetsTheContextAndACommaKeepsIt) {
  start(Language::latin, intercepting(Language::latin), "good morning");
  ASSERT_FALSE(h.session->contextTokens().empty());
  type({","});
  EXPECT_FALSE(h.session->contextTokens().empty());
  // The sentence end empties both token lists and leaves the context clean, so the empty lists
  // count as current even though the earlier words still stand in the host.
  type({"."});
  EXPECT_TRUE(h.session->contextTokens().empty());
  EXPECT_TRUE(h.session->sentenceTokens().empty());
  EXPECT_FALSE(h.session->contextDirty());
}

TEST_F(Punctuation, DigitsTypedOneByOneEndAsOneContextToken) {
  start(Language::mnCyrl, intercepting(Language::mnCyrl), "сайн ");
  // Each digit extends the number at the end of the context and does not add a token of its own;
  // otherwise the last token would be 6.
  for (const int digit : {2, 0, 2, 6}) ASSERT_TRUE(h.session->handle(digitKey(digit)));
  ASSERT_FALSE(h.session->contextTokens().empty());
  EXPECT_EQ(h.session->contextTokens().back(), "2026");
}

TEST_F(Punctuation, DirectModePairsAndStepsOverLikeTheComposingMode) {
  start(Language::latin, engineWordsOnly(Language::latin));
  ASSERT_EQ(h.session->commitMode(), CommitMode::direct);
  // The letter is written between the marks, and the close must still be recognised after the text
  // inside the pair has grown; if not, a second ) would appear.
  type({"(", "a", ")"});
  EXPECT_EQ(h.client->rendering(), "(a)|");
  EXPECT_TRUE(h.session->pendingPairCloses().empty());
}

TEST_F(Punctuation, DirectModeConvertsChineseMarks) {
  SessionSettings settings = intercepting(Language::zh);
  settings.commitMode = CommitMode::direct;
  start(Language::zh, settings);
  type({"\"", "\""});
  EXPECT_EQ(h.client->rendering(), "“”|");
  ASSERT_TRUE(h.session->handle(digitKey(3)));
  // Between the digits 3 and 5 this key ends up as an ASCII point, so the number reads 3.5 even
  // with Chinese marks on.
  type({"。"});
  ASSERT_TRUE(h.session->handle(digitKey(5)));
  EXPECT_EQ(h.client->rendering(), "“”3.5|");
}

TEST_F(Punctuation, ATypedVariationSelectorKeepsTheNextMongolianWordAttached) {
  for (const bool selector : {true, false}) {
    SCOPED_TRACE(selector ? "variation selector" : "comma");
    start(Language::mvf, intercepting(Language::mvf), "ᠠ");
    // U+180B, a variation selector, shapes the letter before it and so belongs to the word: the
    // next letter joins without a space. U+1802 is the Mongolian comma, which ends the word, so a
    // space comes before the next one.
    type({selector ? "\u180B" : "\u1802"});
    type({"a"});
    h.session->commitComposition(true);
    EXPECT_EQ(h.client->text(), selector ? "ᠠ\u180Bᠠ" : "ᠠ\u1802 ᠠ");
  }
}

}  // namespace
}  // namespace tolv::core
