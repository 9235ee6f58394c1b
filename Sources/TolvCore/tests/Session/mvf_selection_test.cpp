/*
 * A choice made while the candidate list is still being computed is held back and applied once the
 * list is known. The tests control both stages of an answer: the executor runs the query, and the
 * main queue then delivers its completion. Between these stages they press keys or move the caret
 * and compare what the host shows, with the composing text in brackets and the caret as a bar.
 * Keys typed after the choice wait behind it and must come out in the order they were typed.
 */
#include <gtest/gtest.h>

#include "TolvCore/tests/Session/session_fakes.h"

namespace tolv::core {
namespace {

using testing::digitKey;
using testing::engineWordsOnly;
using testing::FakeCandidateEngine;
using testing::letter;
using testing::RecordingSessionDelegate;
using testing::ScriptedQueryExecutor;
using testing::SessionHarness;

const std::string kFirst = "ᠠᠳ";
const std::string kSecond = "ᠠᠳᠠ";

// Traditional Mongolian whose queries run on an executor the test drives.
class MvfSelection : public ::testing::Test {
 protected:
  void SetUp() override {
    // With a synchronous engine the list would be there at once and no choice would ever have to
    // wait.
    engine->readyForSynchronousQuery = false;
    engine->completions["ad"] = {kFirst, kSecond};
    h.session->setDelegate(delegate);
    h.session->setAsyncExecutor(executor);
  }
  // The keys "ad" typed into an empty host, their query still running.
  void begin() {
    // Removes what an earlier table row committed, since all rows share one client.
    h.client->setText("");
    h.start(Language::mvf, engine, engineWordsOnly(Language::mvf));
    for (const char key : std::string("ad")) ASSERT_TRUE(h.session->handle(letter(std::string(1, key))));
    ASSERT_TRUE(h.session->pendingQuery());
  }
  // The executor answers every query asked so far.
  void answer() {
    while (executor->runNext()) {
    }
    // A finished query only queues its completion, so the list reaches the session when the main
    // queue runs.
    h.mainQueue.runPending();
  }

  // Has to be declared before the executor, whose initialiser below uses the harness's main queue;
  // members are initialised in the order of declaration.
  SessionHarness h;
  std::shared_ptr<FakeCandidateEngine> engine = std::make_shared<FakeCandidateEngine>();
  std::shared_ptr<RecordingSessionDelegate> delegate = std::make_shared<RecordingSessionDelegate>();
  std::shared_ptr<ScriptedQueryExecutor> executor = std::make_shared<ScriptedQueryExecutor>(h.mainQueue);
};

TEST_F(MvfSelection, AChoiceMadeBeforeTheListArrivedIsAppliedWithTheKeysTypedAfterIt) {
  struct Case {
    const char* name;
    KeyStroke choice;
    std::string committed;
  };
  const Case cases[] = {
      {"a digit", digitKey(2), kSecond},
      {"space takes the first", KeyStroke::space, kFirst},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    begin();
    EXPECT_TRUE(h.session->handle(c.choice));
    EXPECT_TRUE(h.session->hasPendingMvfSelection());
    EXPECT_TRUE(h.session->handle(letter("b"))) << "typing goes on behind the choice";
    EXPECT_EQ(h.session->composingText(), "ad") << "nothing happens before the list is known";
    answer();
    EXPECT_FALSE(h.session->hasPendingMvfSelection());
    // The space inside the brackets is the gap between two Mongolian words, and it is still part
    // of the composition.
    EXPECT_EQ(h.client->rendering(), c.committed + "[ ᠪ]|")
        << "the key after the choice starts the next word";
  }
}

TEST_F(MvfSelection, AListThatIsReadyBeforeItsCompletionRunsIsTakenAtTheNextKey) {
  begin();
  EXPECT_TRUE(h.session->handle(digitKey(2)));
  // The queries are done; their completions wait on the main queue.
  while (executor->runNext()) {
  }
  // The session finds the finished list while it handles this key and applies the choice first,
  // without waiting for the main queue.
  EXPECT_TRUE(h.session->handle(letter("b")));
  EXPECT_FALSE(h.session->hasPendingMvfSelection());
  EXPECT_EQ(h.client->rendering(), kSecond + "[ ᠪ]|") << "the letter came after the choice";
  answer();
  // The late completions must neither apply the choice a second time nor disturb the new
  // composition.
  EXPECT_EQ(h.client->rendering(), kSecond + "[ ᠪ]|");
}

TEST_F(MvfSelection, ADigitBeyondTheArrivedListIsHandledAsIfTheListHadBeenThere) {
  begin();
  // The list has two entries, so 9 can select none of them.
  EXPECT_TRUE(h.session->handle(digitKey(9)));
  EXPECT_TRUE(h.session->handle(letter("b")));
  answer();
  EXPECT_FALSE(h.session->hasPendingMvfSelection());
  // A gap stands between the word and the digit, but none before ᠪ, because the text in front of
  // it now ends in "9".
  EXPECT_EQ(h.client->rendering(), "ᠠᠳ 9[ᠪ]|")
      << "nothing was chosen: the digit was typed after the keys and the letter began a word";
}

TEST_F(MvfSelection, AnArrowWaitsForTheListBeforeItActs) {
  begin();
  EXPECT_TRUE(h.session->handle(digitKey(1)));
  // The test does not run the executor itself: the arrow has to obtain the list and settle the
  // choice before it returns.
  h.session->handle(KeyStroke::arrowLeft);
  EXPECT_FALSE(h.session->hasPendingMvfSelection());
  EXPECT_EQ(h.client->rendering(), kFirst + "|");
}

TEST_F(MvfSelection, MovingTheCaretDropsTheWaitingChoice) {
  begin();
  EXPECT_TRUE(h.session->handle(digitKey(1)));
  // The composition is dropped together with the choice, so the answer that arrives later has
  // nothing to write into the host.
  h.session->cursorMoved();
  EXPECT_FALSE(h.session->hasPendingMvfSelection());
  answer();
  EXPECT_EQ(h.client->rendering(), "|");
}

}  // namespace
}  // namespace tolv::core
