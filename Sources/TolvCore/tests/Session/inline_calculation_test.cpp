/*
 * Covers arithmetic typed into the host, first as plain text functions and then through a running
 * session. The functions find an expression that ends at the caret, work out its value and tell
 * whether the text goes on behind the caret. The session reads the host on each refresh or typed
 * key and offers the value as a candidate. Selecting it writes the value after a closing equals
 * sign, or puts it in the expression's place if there is none. The host is read again before
 * writing, so an offer that no longer matches is not written.
 */
#include "TolvCore/Session/inline_calculation.h"

#include <string>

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

TEST(InlineCalculation, FindsTheExpressionThatEndsAtTheCaret) {
  struct Case {
    const char* textBefore;
    std::optional<InlineCalculation> expected;
  };
  // The first field keeps the characters as they stand in the host, full-width forms included;
  // only the evaluation reads them as ASCII. The search goes back to the last space, so "7/2= 5%"
  // yields just "5%", and "1 + 2" leaves a lone "2" with no operator. Digit groups that read as
  // dates or telephone numbers are refused even though they could be subtracted.
  const Case cases[] = {
      {"12×3=", InlineCalculation{"12×3=", "36"}},
      {"12×3＝", InlineCalculation{"12×3＝", "36"}},
      {"(4+5)/3", InlineCalculation{"(4+5)/3", "3"}},
      {"（１＋２）＊３", InlineCalculation{"（１＋２）＊３", "9"}},
      {"total:  7÷2", InlineCalculation{"7÷2", "3.5"}},
      {"abc 1+2", InlineCalculation{"1+2", "3"}},
      {"5%", InlineCalculation{"5%", "0.05"}},
      {"1e3+1", InlineCalculation{"1e3+1", "1001"}},
      {"x 2−1", InlineCalculation{"2−1", "1"}},
      {"7/2= 5%", InlineCalculation{"5%", "0.05"}},  // a calculation starts after the last space
      {"7/2=3.5 5%", InlineCalculation{"5%", "0.05"}},
      {"1+1 3*4", InlineCalculation{"3*4", "12"}},
      {"1 + 2", std::nullopt},
      {"", std::nullopt},
      {"-5", std::nullopt},             // a leading sign alone
      {"12", std::nullopt},             // no operator
      {"x1+2", std::nullopt},           // the tail of a word
      {"abc=1+2", std::nullopt},        // the tail of a word
      {"e3+1", std::nullopt},           // an exponent mark needs a digit before it
      {"2024-01-15", std::nullopt},     // a date
      {"2024-1", std::nullopt},         // year and month
      {"12-25", std::nullopt},          // month and day
      {"010-1234-5678", std::nullopt},  // a telephone number
      {"123-456-789", std::nullopt},    // digit groups
      {"007+1", std::nullopt},          // a leading zero
      {"1+2 ", std::nullopt},           // ends with a space
      {"1/0", std::nullopt},            // no value
      {"(1+2", std::nullopt},           // not closed
      {"1+2==", std::nullopt},          // only one "=" is dropped
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.textBefore);
    EXPECT_EQ(InlineCalculation::fromTextBeforeCursor(c.textBefore), c.expected);
  }
}

TEST(InlineCalculation, LooksAtNoMoreThanTheLongestExpression) {
  // Starting from "1", 127 additions of "+1" give 255 characters. The final "0" turns the last 1
  // into 10, so the value is 127 + 10 = 137.
  std::string longest = "1";
  while (longest.size() < InlineCalculation::maxLength - 1) longest += "+1";
  ASSERT_EQ(longest.size(), 255u);
  longest += "0";  // 256 characters: 1+1+...+10
  EXPECT_EQ(InlineCalculation::fromTextBeforeCursor(longest), (InlineCalculation{longest, "137"}));
  // An expression that is too long is refused whole. Cutting it to its last 256 characters would
  // have offered 137 for a different sum.
  EXPECT_EQ(InlineCalculation::fromTextBeforeCursor("1" + longest), std::nullopt) << "257 characters";
  // Text before the last space does not count towards the limit.
  EXPECT_EQ(InlineCalculation::fromTextBeforeCursor("x " + longest), (InlineCalculation{longest, "137"}));
}

TEST(InlineCalculation, TellsWhetherTheTextGoesOnAfterTheCaret) {
  struct Case {
    const char* textAfter;
    bool continues;
  };
  // Spaces are skipped before a digit, operator or bracket, so " )" goes on. Another letter counts
  // only when it touches the caret: "a" goes on, " a" does not. An "e" is read as an exponent mark
  // and needs a digit or sign behind it, so "e5" goes on and "ex" does not. A new line ends the
  // expression.
  const Case cases[] = {
      {"", false},  {"   ", false}, {"3", true},   {"+4", true},  {" )", true},
      {"a", true},  {"_", true},    {" a", false}, {"。", false}, {"\nx", false},
      {"e5", true}, {"E-", true},   {"e", false},  {"ex", false}, {"  e+", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.textAfter);
    EXPECT_EQ(InlineCalculation::continuesAfterCursor(c.textAfter), c.continues);
  }
}

TEST(InlineCalculation, ReadsFullWidthFormsAsAscii) {
  EXPECT_EQ(InlineCalculation::normalize("７"), "7");
  EXPECT_EQ(InlineCalculation::normalize("＝"), "=");
  EXPECT_EQ(InlineCalculation::normalize("％"), "%");
  EXPECT_EQ(InlineCalculation::normalize("×"), "×") << "the calculator reads it as it is";
  EXPECT_EQ(InlineCalculation::normalize("ａ"), "ａ");
  EXPECT_TRUE(InlineCalculation::isMathChar("（"));
  EXPECT_FALSE(InlineCalculation::isMathChar("x"));
  // Only the digits are returned: the brackets, the space and the minus sign before 4 are all left
  // out, so "−4" gives "4".
  EXPECT_EQ(InlineCalculation::operands("(12+ 3)×−4"), (std::vector<std::string>{"12", "3", "4"}));
}

TEST(InlineCalculation, DisplaysTheValueAfterAnEqualsSign) {
  // The equals sign on display is always the ASCII one, even though the expression ends with a
  // full-width "＝", which endsWithEquals accepts as well.
  const InlineCalculation calculation{"12×3＝", "36"};
  EXPECT_EQ(calculation.displayText(), "= 36");
  EXPECT_TRUE(calculation.endsWithEquals());
  EXPECT_FALSE((InlineCalculation{"12×3", "36"}).endsWithEquals());
}

class InlineCalculationSession : public ::testing::Test {
 protected:
  void SetUp() override {
    h.session->setDelegate(delegate);
    engine->completions["a"] = {"abc"};
    h.start(Language::latin, engine, intercepting(Language::latin));
  }
  // The user typed into the host; the session looks again.
  void hostHolds(std::string_view text) {
    // Changing the host's text does not notify the session, so a refresh has to follow before the
    // list can match it.
    h.client->setText(text);
    h.session->refreshCandidates();
  }
  std::vector<std::string> shownWords() const {
    std::vector<std::string> words;
    // The displayed form is compared because it differs from what is written: the row reads "=
    // 36", while the host receives "36".
    for (const auto& candidate : h.session->visibleCandidates()) words.push_back(candidate.displayText());
    return words;
  }

  SessionHarness h;
  std::shared_ptr<FakeCandidateEngine> engine = std::make_shared<FakeCandidateEngine>();
  std::shared_ptr<RecordingSessionDelegate> delegate = std::make_shared<RecordingSessionDelegate>();
};

TEST_F(InlineCalculationSession, TypingAnExpressionWithEqualsOffersItsValueAndSelectingItWritesItAfter) {
  for (const char* key : {"1", "2", "×", "3", "="}) {
    // "×" takes several bytes in UTF-8, and its first byte is outside '0' to '9' whether char is
    // signed or not, so it is sent as a letter.
    EXPECT_TRUE(h.session->handle(key[0] >= '0' && key[0] <= '9' ? digitKey(key[0] - '0') : letter(key)));
  }
  EXPECT_EQ(h.client->rendering(), "12×3=|");
  EXPECT_EQ(shownWords(), (std::vector<std::string>{"= 36"}));
  EXPECT_EQ(h.session->candidateSource(), CandidateSource::calculate);
  EXPECT_EQ(h.session->candidates().front().origin, CandidateOrigin::calculation());
  EXPECT_EQ(h.session->candidates().front().score, 3.0);

  // Selection names the presentation it was made from, so the ID must belong to the list currently
  // shown.
  h.session->selectCandidate(0, h.session->candidatePresentationID());
  EXPECT_EQ(h.client->rendering(), "12×3=36|");
  EXPECT_FALSE(h.session->calculation()) << "12×3=36 is no expression";
  EXPECT_TRUE(h.session->candidates().empty());
}

TEST_F(InlineCalculationSession, DigitOneTakesTheValueOnlyAfterAnEqualsSign) {
  hostHolds("12×3=");
  EXPECT_TRUE(h.session->handle(digitKey(1)));
  EXPECT_EQ(h.client->rendering(), "12×3=36|");

  hostHolds("12+3");
  // Without an equals sign the user may still be typing the number, so digit 1 is input and not a
  // choice: "12+3" becomes "12+31" and the offer moves from 15 to 43.
  EXPECT_EQ(shownWords(), (std::vector<std::string>{"= 15"}));
  EXPECT_TRUE(h.session->handle(digitKey(1)));
  EXPECT_EQ(h.client->rendering(), "12+31|") << "the digit extends the expression";
  EXPECT_EQ(shownWords(), (std::vector<std::string>{"= 43"}));

  hostHolds("2×3=");
  // Shift turns the digit back into text even where a plain 1 would have taken the value.
  EXPECT_TRUE(h.session->handle(shifted(digitKey(1))));
  EXPECT_EQ(h.client->text(), "2×3=1") << "Shift+1 is typed";
}

TEST_F(InlineCalculationSession, AnExpressionWithoutEqualsIsReplacedByItsValue) {
  hostHolds("sum (4+5)/3");
  EXPECT_EQ(shownWords(), (std::vector<std::string>{"= 3"}));
  // The value replaces only the expression, which starts after the last space, so "sum " stays.
  h.session->selectCandidate(0, h.session->candidatePresentationID());
  EXPECT_EQ(h.client->rendering(), "sum 3|");
}

TEST_F(InlineCalculationSession, NothingIsOfferedWhileComposingSelectingOrInAPasswordField) {
  hostHolds("1+2");
  ASSERT_EQ(shownWords(), (std::vector<std::string>{"= 3"}));
  EXPECT_TRUE(h.session->handle(letter("a")));
  EXPECT_EQ(shownWords(), (std::vector<std::string>{"abc"})) << "a letter takes the calculation's place";

  // The composed "a" is dropped here, so the checks that follow fail or pass on the selection and
  // caret alone.
  h.session->commitComposition(false);
  h.client->setText("1+2");
  h.client->select({0, 3});
  h.session->refreshCandidates();
  EXPECT_TRUE(h.session->candidates().empty()) << "a selection";

  h.client->setText("1+2");
  // The host now holds "1+23" and the caret returns to 3. Judged by the text before the caret
  // alone, this would offer 3 for a sum that is really 24.
  h.client->typeAt(3, "3");
  h.client->placeCaret(3);
  h.session->refreshCandidates();
  EXPECT_TRUE(h.session->candidates().empty()) << "the number goes on after the caret";

  h.client->setText("1+2 x");
  h.client->placeCaret(3);
  h.session->refreshCandidates();
  EXPECT_EQ(shownWords(), (std::vector<std::string>{"= 3"})) << "a space ends it";

  // Secure input comes last because it stays on for the rest of the test.
  h.session->setSecureInput(true);
  hostHolds("1+2");
  EXPECT_TRUE(h.session->candidates().empty());
}

TEST_F(InlineCalculationSession, AKeyThatGoesToTheHostDismissesTheCalculation) {
  hostHolds("1+2");
  ASSERT_TRUE(h.session->calculation());
  // The key goes on to the host, which will then change the expression, so the offer has to be
  // gone before that happens.
  EXPECT_FALSE(h.session->handle(KeyStroke::backspace));
  EXPECT_FALSE(h.session->calculation());
  EXPECT_TRUE(h.session->candidates().empty());
  EXPECT_EQ(delegate->updates.back().source, CandidateSource::none);

  hostHolds("1+2");
  // A fixed clock keeps the handling of this space independent of the real time.
  h.session->setNowProvider([] { return 0.0; });
  EXPECT_FALSE(h.session->handle(KeyStroke::space));
  EXPECT_TRUE(h.session->candidates().empty());

  hostHolds("1+2");
  // The host still holds "1+2", so it is the notice of a moved caret that removes the offer; a
  // refresh would have shown it.
  h.session->cursorMoved();
  EXPECT_TRUE(h.session->candidates().empty()) << "a moved caret offers no calculation";
}

TEST_F(InlineCalculationSession, AnExpressionChangedSinceItWasShownIsNotWritten) {
  hostHolds("1+2");
  const auto shown = h.session->candidatePresentationID();
  // The candidate is copied because the commit below replaces the list it came from.
  const Candidate offered = h.session->candidates().front();
  h.client->setText("1+2+4");  // the host changed without telling the session
  // The stale offer is handed over directly. The host is read again, "1+2" no longer matches, and
  // the session writes nothing and offers the new value 7.
  h.session->commitCalculation(offered);
  EXPECT_EQ(h.client->text(), "1+2+4");
  EXPECT_EQ(shownWords(), (std::vector<std::string>{"= 7"})) << "the list follows the host";
  // The old ID must stop working, or a late click on the old row would act on a list that has been
  // replaced.
  EXPECT_FALSE(h.session->canInteractWithPresentation(shown));
}

TEST_F(InlineCalculationSession, AfterEqualsAHostThatTellsNothingStillGetsTheValue) {
  hostHolds("6÷4=");
  const Candidate offered = h.session->candidates().front();
  // The text is hidden only for the commit, after the offer was made from visible text. Behind an
  // equals sign the value just goes in at the caret, which needs no reading; replacing "6÷4" would
  // need to know that it still stands there.
  h.client->reportsText = false;
  h.session->commitCalculation(offered);
  h.client->reportsText = true;
  EXPECT_EQ(h.client->rendering(), "6÷4=1.5|");

  hostHolds("6÷4");
  const Candidate replacing = h.session->candidates().front();
  h.client->reportsText = false;
  h.session->commitCalculation(replacing);
  h.client->reportsText = true;
  EXPECT_EQ(h.client->rendering(), "6÷4|") << "without the text there is nothing safe to replace";
}

TEST_F(InlineCalculationSession, WithoutAnEngineTheCalculationIsStillOffered) {
  // The session starts again with a null engine, which is allowed here: the value comes from the
  // host's text and needs no word lookup.
  h.start(Language::latin, nullptr, intercepting(Language::latin));
  hostHolds("2*21");
  EXPECT_EQ(shownWords(), (std::vector<std::string>{"= 42"}));
}

TEST_F(InlineCalculationSession, DirectModeOffersAndWritesTheCalculationToo) {
  // This second start replaces the settings made in SetUp, so the rest of the test runs in direct
  // mode with the same host and engine.
  h.start(Language::latin, engine, engineWordsOnly(Language::latin));
  ASSERT_EQ(h.session->commitMode(), CommitMode::direct);
  for (const char* key : {"2", "+", "2", "="}) {
    EXPECT_TRUE(h.session->handle(key[0] == '2' ? digitKey(2) : letter(key)));
  }
  EXPECT_EQ(shownWords(), (std::vector<std::string>{"= 4"}));
  // The equals sign is already in the host, so digit 1 takes the value here too and the 4 lands
  // behind it.
  EXPECT_TRUE(h.session->handle(digitKey(1)));
  EXPECT_EQ(h.client->rendering(), "2+2=4|");

  hostHolds("x 3*3");
  h.session->selectCandidate(0, h.session->candidatePresentationID());
  EXPECT_EQ(h.client->rendering(), "x 9|");
}

}  // namespace
}  // namespace tolv::core
