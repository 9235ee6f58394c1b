#include <gtest/gtest.h>

#include "TolvCore/tests/Session/session_fakes.h"

namespace tolv::core {
namespace {

using testing::digitKey;
using testing::engineWordsOnly;
using testing::FakeCandidateEngine;
using testing::RecordingSessionDelegate;
using testing::ScriptedQueryExecutor;
using testing::SessionHarness;
using testing::shifted;
using Words = std::vector<std::string>;

Words words(const std::vector<Candidate>& candidates) {
  Words result;
  for (const auto& candidate : candidates) result.push_back(candidate.word);
  return result;
}

Words numbered(int from, int to) {
  Words result;
  for (int i = from; i < to; ++i) result.push_back("w" + std::to_string(i));
  return result;
}

// Frames of the panel's view, y growing upwards: `count` candidates laid out
// `perRow` to a row, rows going down.
std::vector<QRectF> grid(int count, int perRow) {
  std::vector<QRectF> frames;
  for (int i = 0; i < count; ++i) frames.emplace_back(40 * (i % perRow), -20 * (i / perRow), 40, 20);
  return frames;
}

// Twelve engine words on pages of five: 0-5, 5-10 and 10-12.
class CandidatePaging : public ::testing::Test {
 protected:
  void SetUp() override {
    engine->completions["sa"] = numbered(0, 12);
    h.session->setDelegate(delegate);
  }
  void start(CommitMode mode = CommitMode::intercept) {
    SessionSettings settings = engineWordsOnly(Language::mnCyrl);
    settings.commitMode = mode;
    h.start(Language::mnCyrl, engine, settings);
    if (mode == CommitMode::direct) {
      h.peer.setDirectWord("sa");
    } else {
      h.peer.setComposing("sa");
    }
    h.session->refreshCandidates();
  }
  // The panel reports how it laid out what it shows now.
  void layOut(std::vector<QRectF> frames, bool verticalList = false) {
    h.session->updateCandidateLayout(std::move(frames), verticalList, h.session->candidatePresentationID());
  }
  const RecordingSessionDelegate::Update& shown() const { return delegate->updates.back(); }

  SessionHarness h;
  std::shared_ptr<FakeCandidateEngine> engine = std::make_shared<FakeCandidateEngine>();
  std::shared_ptr<RecordingSessionDelegate> delegate = std::make_shared<RecordingSessionDelegate>();
};

TEST(CandidatePagingWithoutWindow, PagesHoldNine) {
  SessionHarness h;
  auto engine = std::make_shared<FakeCandidateEngine>();
  engine->completions["sa"] = numbered(0, 20);
  h.start(Language::mnCyrl, engine, engineWordsOnly(Language::mnCyrl));
  h.peer.setComposing("sa");
  h.session->refreshCandidates();
  EXPECT_EQ(h.session->candidatePageRanges(), (std::vector<IndexRange>{{0, 9}, {9, 18}, {18, 20}}));
}

TEST_F(CandidatePaging, PageTurnsStopAtBothEndsAndCarryTheHighlight) {
  start();
  struct Step {
    bool next;
    bool turned;
    int pageStart;
  };
  const Step steps[] = {
      {false, false, 0}, {true, true, 5}, {true, true, 10}, {true, false, 10}, {false, true, 5}};
  for (const auto& step : steps) {
    SCOPED_TRACE(::testing::Message() << "next " << step.next << " to " << step.pageStart);
    EXPECT_EQ(h.session->turnPage(step.next), step.turned);
    EXPECT_EQ(h.session->pageStart(), step.pageStart);
    if (step.turned) {
      EXPECT_EQ(h.session->grabbedIndex(), step.pageStart);
    }
  }
}

TEST_F(CandidatePaging, PageKeysShowTheNextPageAndAreKeptAtTheEnds) {
  start();
  EXPECT_TRUE(h.session->handle(KeyStroke::pageNext));
  EXPECT_EQ(shown().words, numbered(5, 10));
  EXPECT_EQ(shown().selectedIndex, 0);
  EXPECT_TRUE(h.session->handle(KeyStroke::pagePrev));
  EXPECT_EQ(shown().words, numbered(0, 5));

  const auto updates = delegate->updates.size();
  EXPECT_TRUE(h.session->handle(KeyStroke::pagePrev)) << "the list keeps the key even with no page to go to";
  EXPECT_EQ(delegate->updates.size(), updates) << "nothing to show anew";
}

TEST_F(CandidatePaging, InDirectModeATurnedPageHighlightsOnlyWhatWasGrabbed) {
  start(CommitMode::direct);
  EXPECT_FALSE(h.session->handle(KeyStroke::pageNext)) << "nothing grabbed: the host's key";
  EXPECT_TRUE(h.session->turnPage(true));
  EXPECT_EQ(h.session->grabbedIndex(), std::nullopt);

  h.peer.setGrabbedIndex(6);
  EXPECT_TRUE(h.session->handle(KeyStroke::pageNext));
  EXPECT_EQ(h.session->grabbedIndex(), 10);
  EXPECT_EQ(shown().words, numbered(10, 12));
  EXPECT_EQ(shown().selectedIndex, 0);
}

TEST_F(CandidatePaging, TabOpensTheGridAndThenStepsTheHighlight) {
  start();
  EXPECT_TRUE(h.session->handle(KeyStroke::tab));
  EXPECT_TRUE(h.session->expanded());
  EXPECT_EQ(shown().words, numbered(0, 12));
  EXPECT_EQ(h.session->grabbedIndex(), std::nullopt);

  EXPECT_TRUE(h.session->handle(KeyStroke::tab));
  EXPECT_EQ(h.session->grabbedIndex(), 1);
  EXPECT_EQ(shown().selectedIndex, 1);
  EXPECT_TRUE(h.session->handle(shifted(KeyStroke::tab)));
  EXPECT_TRUE(h.session->handle(shifted(KeyStroke::tab)));
  EXPECT_EQ(h.session->grabbedIndex(), 0) << "stepping back stops at the first candidate";
  EXPECT_TRUE(h.session->expanded());
}

TEST_F(CandidatePaging, SteppingCrossesIntoTheNextPageAndStopsAtTheLastCandidate) {
  start();
  h.peer.setGrabbedIndex(4);
  EXPECT_TRUE(h.session->stepCandidate(true));
  EXPECT_EQ(h.session->pageStart(), 5);
  EXPECT_EQ(shown().words, numbered(5, 10));
  EXPECT_EQ(shown().selectedIndex, 0);

  h.peer.setGrabbedIndex(11);
  EXPECT_TRUE(h.session->stepCandidate(true));
  EXPECT_EQ(h.session->grabbedIndex(), 11);
  EXPECT_EQ(h.session->pageStart(), 10);
}

TEST_F(CandidatePaging, ShiftDownOpensAndShiftUpClosesTheGrid) {
  start();
  EXPECT_TRUE(h.session->handle(shifted(KeyStroke::arrowDown)));
  EXPECT_TRUE(h.session->expanded());
  EXPECT_TRUE(h.session->handle(shifted(KeyStroke::arrowUp)));
  EXPECT_FALSE(h.session->expanded());
  EXPECT_EQ(shown().words, numbered(0, 5));

  h.peer.setComposing("zz");
  h.session->refreshCandidates();
  EXPECT_FALSE(h.session->handle(shifted(KeyStroke::arrowDown))) << "no list, no grid";
  EXPECT_FALSE(h.session->expanded());
}

// A key the session does not take goes on to the host, and the keys typed so
// far go first, as typed.
TEST_F(CandidatePaging, AShiftedKeyThatChangesNothingCommitsTheKeysAsTyped) {
  for (const bool openFirst : {true, false}) {
    SCOPED_TRACE(openFirst ? "Shift+Down over an open grid" : "Shift+Right");
    h.client->setText("");
    start();
    if (openFirst) {
      ASSERT_TRUE(h.session->handle(shifted(KeyStroke::arrowDown)));
    }
    EXPECT_FALSE(h.session->handle(shifted(openFirst ? KeyStroke::arrowDown : KeyStroke::arrowRight)));
    EXPECT_FALSE(h.session->hasComposing());
    EXPECT_EQ(h.client->text(), "sa");
  }
}

// In the open grid a digit counts along the row of the highlight.
TEST_F(CandidatePaging, ADigitInTheOpenGridPicksFromTheHighlightsRow) {
  struct Case {
    const char* name;
    int grabbed;  // the highlight before the digit
    int digit;
    std::string host;  // the host afterwards, `|` the caret
  };
  const Case cases[] = {
      {"first row", 0, 3, "w2 |"},
      {"second row", 7, 2, "w6 |"},
      {"past the row: consumed", 10, 3, "|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    h.client->setText("");
    start();
    ASSERT_TRUE(h.session->handle(shifted(KeyStroke::arrowDown)));
    h.peer.setGrabbedIndex(c.grabbed);
    layOut(grid(12, 5));
    EXPECT_TRUE(h.session->handle(digitKey(c.digit)));
    EXPECT_EQ(h.client->rendering(), c.host);
    EXPECT_EQ(h.session->hasComposing(), c.host == "|");
  }
}

TEST_F(CandidatePaging, AClickCommitsWhatThePanelShowedOnlyWhileItIsCurrent) {
  start();
  const auto shownBefore = h.session->candidatePresentationID();
  h.session->pageCandidates(true, shownBefore);
  ASSERT_NE(h.session->candidatePresentationID(), shownBefore);
  h.session->selectCandidate(1, shownBefore);
  EXPECT_TRUE(h.session->hasComposing()) << "a click on a page no longer shown";

  h.session->selectCandidate(1, h.session->candidatePresentationID());
  EXPECT_FALSE(h.session->hasComposing());
  EXPECT_EQ(h.client->rendering(), "w6 |");
}

TEST_F(CandidatePaging, ArrowsFollowTheLaidOutBar) {
  start();
  struct Step {
    KeyStroke key;
    int grabbed;
  };
  const Step steps[] = {{KeyStroke::arrowRight, 1},
                        {KeyStroke::arrowRight, 2},
                        {KeyStroke::arrowLeft, 1},
                        {KeyStroke::arrowUp, 1}};
  for (const auto& step : steps) {
    layOut(grid(5, 5));
    EXPECT_TRUE(h.session->handle(step.key)) << "nowhere to go still keeps the key";
    EXPECT_EQ(h.session->grabbedIndex(), step.grabbed);
    EXPECT_EQ(shown().selectedIndex, step.grabbed);
  }
  layOut(grid(5, 5));
  EXPECT_TRUE(h.session->handle(KeyStroke::arrowDown));
  EXPECT_TRUE(h.session->expanded()) << "down from a bar opens the grid";
}

TEST_F(CandidatePaging, DownMovesAlongAVerticalList) {
  start();
  layOut(grid(5, 1), true);
  EXPECT_TRUE(h.session->handle(KeyStroke::arrowDown));
  EXPECT_FALSE(h.session->expanded());
  EXPECT_EQ(h.session->grabbedIndex(), 1);
}

TEST_F(CandidatePaging, ArrowsInTheGridMoveRowByRowAndAlignThePage) {
  start();
  ASSERT_TRUE(h.session->setExpanded(true));
  for (const int expected : {5, 10, 10}) {
    layOut(grid(12, 5));
    EXPECT_TRUE(h.session->navigateCandidate(KeyStroke::Kind::arrowDown));
    EXPECT_EQ(h.session->grabbedIndex(), expected);
    EXPECT_EQ(h.session->pageStart(), expected);
    EXPECT_EQ(shown().selectedIndex, expected) << "counted in the whole grid";
  }
}

TEST_F(CandidatePaging, APanelActsOnlyOnWhatItShowsNow) {
  engine->completions["saa"] = {"w0", "w1"};
  start();
  const auto old = h.session->candidatePresentationID();
  EXPECT_TRUE(h.session->canInteractWithPresentation(old));
  EXPECT_EQ(h.session->candidateWord(1, old), "w1");
  EXPECT_EQ(h.session->candidateWord(5, old), std::nullopt) << "the page holds five";
  EXPECT_EQ(h.session->candidateWord(-1, old), std::nullopt);
  EXPECT_FALSE(h.session->canInteractWithPresentation(old + 1));

  EXPECT_TRUE(h.session->handle(KeyStroke::character("a", std::nullopt, false, false, std::nullopt)));
  EXPECT_FALSE(h.session->canInteractWithPresentation(old)) << "a click on the list before the key";
  EXPECT_EQ(h.session->candidateWord(0, old), std::nullopt);
  EXPECT_EQ(h.session->unlearn(0, old), std::nullopt);
  EXPECT_TRUE(engine->unlearned.empty());
  EXPECT_TRUE(h.session->canInteractWithPresentation(h.session->candidatePresentationID()));

  h.session->setSecureInput(true);
  EXPECT_FALSE(h.session->canInteractWithPresentation(h.session->candidatePresentationID()));
}

TEST_F(CandidatePaging, ThePanelPagesOnlyTheCollapsedCurrentList) {
  start();
  h.session->pageCandidates(true, h.session->candidatePresentationID() - 1);
  EXPECT_EQ(h.session->pageStart(), 0) << "a stale panel";
  h.session->pageCandidates(true, h.session->candidatePresentationID());
  EXPECT_EQ(h.session->pageStart(), 5);
  EXPECT_EQ(shown().words, numbered(5, 10));

  ASSERT_TRUE(h.session->setExpanded(true));
  h.session->pageCandidates(true, h.session->candidatePresentationID());
  EXPECT_EQ(h.session->pageStart(), 5);
}

TEST_F(CandidatePaging, ALayoutIsKeptOnlyWithOneFramePerShownCandidateUntilTheNextList) {
  start();
  layOut(grid(4, 4));
  EXPECT_TRUE(h.session->candidateFrames().empty()) << "fewer frames than candidates shown";
  h.session->updateCandidateLayout(grid(5, 1), true, h.session->candidatePresentationID() + 1);
  EXPECT_TRUE(h.session->candidateFrames().empty()) << "another presentation";
  layOut(grid(5, 1), true);
  EXPECT_EQ(h.session->candidateFrames().size(), 5u);
  EXPECT_TRUE(h.session->candidateUsesVerticalList());

  ASSERT_TRUE(h.session->setExpanded(true));
  EXPECT_TRUE(h.session->candidateFrames().empty()) << "every list is laid out anew";
  EXPECT_FALSE(h.session->candidateUsesVerticalList());
  layOut(grid(12, 5));
  EXPECT_EQ(h.session->candidateFrames().size(), 12u) << "the grid shows the whole list";
}

TEST_F(CandidatePaging, UnlearningForgetsAnEngineWordAndClosesTheGap) {
  start();
  h.peer.setGrabbedIndex(3);
  const auto presentation = h.session->candidatePresentationID();
  EXPECT_EQ(h.session->unlearn(1, presentation), "w1");
  EXPECT_EQ(engine->unlearned, std::vector<Words>{{"w1"}});
  Words rest = numbered(0, 12);
  rest.erase(rest.begin() + 1);
  EXPECT_EQ(words(h.session->candidates()), rest);
  EXPECT_EQ(h.session->grabbedIndex(), 2) << "the highlight stays on its word";
  EXPECT_FALSE(h.session->canInteractWithPresentation(presentation));

  // The last word gone, the highlight moves to the new last one.
  h.peer.setGrabbedIndex(10);
  h.session->stepCandidate(true);
  ASSERT_EQ(h.session->grabbedIndex(), 10);
  EXPECT_EQ(h.session->unlearn(0, h.session->candidatePresentationID()), "w11");
  EXPECT_EQ(h.session->grabbedIndex(), 9);
  EXPECT_EQ(shown().words, numbered(6, 11)) << "the page that holds the highlight";
}

TEST_F(CandidatePaging, OnlyEngineWordsCanBeUnlearned) {
  h.session->setPhraseProvider([](std::string_view) {
    UserPhrase phrase;
    phrase.id = "p1";
    phrase.text = "сайхан";
    return std::vector<UserPhrase>{phrase};
  });
  SessionSettings settings = engineWordsOnly(Language::mnCyrl);
  settings.phraseInCandidates = true;
  h.start(Language::mnCyrl, engine, settings);
  h.peer.setComposing("sa");
  h.session->refreshCandidates();
  ASSERT_EQ(h.session->candidates().front().origin, CandidateOrigin::phrase());

  EXPECT_EQ(h.session->unlearn(0, h.session->candidatePresentationID()), std::nullopt);
  EXPECT_EQ(h.session->unlearn(5, h.session->candidatePresentationID()), std::nullopt) << "not shown";
  EXPECT_TRUE(engine->unlearned.empty());
  EXPECT_EQ(h.session->candidates().size(), 13u);
}

TEST_F(CandidatePaging, AbsoluteIndexCountsFromTheShownPage) {
  start();
  ASSERT_TRUE(h.session->turnPage(true));
  EXPECT_EQ(h.session->absoluteIndex(1), 6);
  EXPECT_EQ(h.session->absoluteIndex(4), 9);
  EXPECT_EQ(h.session->absoluteIndex(5), std::nullopt);
  EXPECT_EQ(h.session->absoluteIndex(-1), std::nullopt);
  ASSERT_TRUE(h.session->turnPage(true));
  EXPECT_EQ(h.session->absoluteIndex(1), 11);
  EXPECT_EQ(h.session->absoluteIndex(2), std::nullopt) << "the last page holds two";

  ASSERT_TRUE(h.session->setExpanded(true));
  EXPECT_EQ(h.session->absoluteIndex(11), 11);
  EXPECT_EQ(h.session->absoluteIndex(12), std::nullopt);
}

TEST_F(CandidatePaging, OpeningTheGridWaitsForTheListOfTheKeysTyped) {
  const auto executor = std::make_shared<ScriptedQueryExecutor>(h.mainQueue);
  engine->readyForSynchronousQuery = false;
  h.session->setAsyncExecutor(executor);
  start();
  ASSERT_TRUE(h.session->pendingQuery());
  EXPECT_TRUE(h.session->setExpanded(true)) << "the list is made here";
  EXPECT_EQ(shown().words, numbered(0, 12));
}

TEST_F(CandidatePaging, TraditionalMongolianOpensTheGridOnlyOnceItsQueryAnswered) {
  const auto executor = std::make_shared<ScriptedQueryExecutor>(h.mainQueue);
  engine->completions["ab"] = numbered(0, 12);
  engine->readyForSynchronousQuery = false;
  h.session->setAsyncExecutor(executor);
  h.start(Language::mvf, engine, engineWordsOnly(Language::mvf));
  h.peer.setComposing("ab");
  h.session->refreshCandidates();
  ASSERT_TRUE(h.session->pendingQuery());

  EXPECT_FALSE(h.session->setExpanded(true)) << "too slow to wait for";
  EXPECT_FALSE(h.session->expanded());
  EXPECT_EQ(engine->completeCalls, 0);

  ASSERT_TRUE(executor->runNext());
  EXPECT_TRUE(h.session->setExpanded(true)) << "answered, though not yet delivered";
  EXPECT_TRUE(h.session->expanded());
  // The word the keys spell leads the rows, none of which they are a code of.
  Words answered = numbered(0, 12);
  answered.insert(answered.begin(), "ᠠᠪ");
  EXPECT_EQ(shown().words, answered);
  h.mainQueue.runPending();
  EXPECT_EQ(h.session->asyncResultsDropped(), 1) << "the late delivery is not shown twice";
}

}  // namespace
}  // namespace tolv::core
