/*
 * Drives InputSession::observedInsert, which writes text to the host and runs a follow-up once the
 * host is known to show it. The scripted client sets both the host's answer and the moment the
 * text appears, so a write can finish inside the call or stay pending until a later key, write or
 * attach looks for it. Hooks in the client change the session in the middle of a write or a read.
 * The last tests reuse the same fixture for the automatic space after a commit, which a closing
 * mark may take back.
 */
#include <gtest/gtest.h>

#include "TolvCore/tests/Session/session_fakes.h"

namespace tolv::core {
namespace {

using testing::ScriptedTextClient;
using testing::SessionHarness;
using Delivery = ScriptedTextClient::Delivery;

class ObservedInsert : public ::testing::Test {
 protected:
  void SetUp() override {
    // The text and the token are set after the start, so each test begins with one known sentence
    // token whose survival or loss tells whether a write disturbed the context.
    h.start(Language::latin);
    h.client->setText("say ");
    h.peer.setSentenceTokens({"say"});
  }

  // The result speaks of the write alone. acceptedRuns is counted apart from it, because a write
  // may return true while its follow-up still waits or has been dropped.
  bool write(std::string_view text, std::int64_t replacing = 0) {
    return h.session->observedInsert(text, replacing, std::nullopt, [this] { ++acceptedRuns; });
  }

  SessionHarness h;
  int acceptedRuns = 0;
};

TEST_F(ObservedInsert, EmptyTextWritesNothing) {
  EXPECT_FALSE(write(""));
  EXPECT_EQ(h.client->insertions, 0);
  EXPECT_EQ(acceptedRuns, 0);
}

TEST_F(ObservedInsert, RunsTheFollowUpAtOnceWhenTheHostTakesOrShowsTheWrite) {
  struct Case {
    const char* name;
    HostWriteResult answer;
  };
  // The second case leaves the delivery at its default, so the text is visible by the end of the
  // write, and seeing it there counts as much as an accepted answer.
  for (const auto& c : {Case{"accepted", HostWriteResult::accepted},
                        Case{"unconfirmed but shown", HostWriteResult::unconfirmed}}) {
    SCOPED_TRACE(c.name);
    acceptedRuns = 0;
    h.client->answer = c.answer;
    EXPECT_TRUE(write("hi"));
    EXPECT_EQ(acceptedRuns, 1);
    EXPECT_FALSE(h.session->hasPendingHostInsertion());
    EXPECT_EQ(h.session->sentenceTokens(), std::vector<std::string>{"say"});
  }
}

TEST_F(ObservedInsert, ARejectedWriteLeavesEverythingAsItWas) {
  h.client->answer = HostWriteResult::rejected;
  EXPECT_FALSE(write("hi"));
  EXPECT_EQ(acceptedRuns, 0);
  EXPECT_FALSE(h.session->hasPendingHostInsertion());
  EXPECT_EQ(h.session->sentenceTokens(), std::vector<std::string>{"say"});
  // A refused write leaves the context clean, whereas an unconfirmed one empties the tokens and
  // marks the context dirty until the host's text is known.
  EXPECT_FALSE(h.session->contextDirty());
}

TEST_F(ObservedInsert, AnUnconfirmedWriteShownLaterRunsItsFollowUpExactlyOnce) {
  h.client->answer = HostWriteResult::unconfirmed;
  h.client->delivery = Delivery::nextTurn;
  EXPECT_TRUE(write("hi"));
  EXPECT_EQ(acceptedRuns, 0);
  EXPECT_TRUE(h.session->hasPendingHostInsertion());
  EXPECT_TRUE(h.session->sentenceTokens().empty()) << "the host may show something else";
  EXPECT_TRUE(h.session->contextDirty());

  h.peer.beginKey();  // before the host applied it
  EXPECT_EQ(acceptedRuns, 0);
  // The text reaches the host in this turn. The next key finds it and runs the follow-up; the key
  // after that finds nothing pending, so the count stays at 1.
  h.mainQueue.runPending();
  h.peer.beginKey();
  EXPECT_EQ(acceptedRuns, 1);
  EXPECT_FALSE(h.session->hasPendingHostInsertion());
  h.peer.beginKey();
  EXPECT_EQ(acceptedRuns, 1);
}

TEST_F(ObservedInsert, AWriteTheHostNeverShowsGetsOneMoreCheckAtTheNextWriteAndIsThenLost) {
  h.client->answer = HostWriteResult::unconfirmed;
  h.client->delivery = Delivery::never;
  int secondRuns = 0;
  EXPECT_TRUE(write("one"));
  // The text of the first write never appears, so the check made by the second write gives it up:
  // its follow-up count stays 0 while the second one runs at once.
  h.client->delivery = Delivery::immediate;
  EXPECT_TRUE(h.session->observedInsert("two", 0, std::nullopt, [&] { ++secondRuns; }));
  EXPECT_EQ(secondRuns, 1);
  EXPECT_EQ(acceptedRuns, 0);
  EXPECT_FALSE(h.session->hasPendingHostInsertion());
}

TEST_F(ObservedInsert, AConfirmationReenteredFromTheHostRunsTheFollowUpOnce) {
  h.client->answer = HostWriteResult::unconfirmed;
  h.client->delivery = Delivery::nextTurn;
  EXPECT_TRUE(write("hi"));
  h.mainQueue.runPending();
  // The hook confirms again while the outer confirmation is still reading the host's text. Both
  // calls can see the text there, so without a guard the follow-up would run twice.
  h.client->duringUnitsRead = [&] { h.session->confirmPendingHostInsertion(); };
  h.session->confirmPendingHostInsertion();
  h.client->duringUnitsRead = nullptr;
  EXPECT_EQ(acceptedRuns, 1);
  EXPECT_FALSE(h.session->hasPendingHostInsertion());
}

TEST_F(ObservedInsert, ANestedWriteForTheSameCompositionIsRefused) {
  // Optional, so that a hook that never ran, leaving no value, cannot pass for a refusal, which is
  // false.
  std::optional<bool> nested;
  h.client->duringWrite = [&] {
    h.client->duringWrite = nullptr;
    nested = h.session->observedInsert("inner", 0, std::nullopt, [] {});
  };
  EXPECT_TRUE(write("outer"));
  EXPECT_EQ(nested, false);
  EXPECT_EQ(h.client->insertions, 1);
  EXPECT_EQ(acceptedRuns, 1);
}

TEST_F(ObservedInsert, AKeyDuringTheWriteDropsTheFollowUpButKeepsTheText) {
  h.client->answer = HostWriteResult::unconfirmed;
  h.client->delivery = Delivery::nextTurn;
  // The new key comes before the write is confirmed, so the follow-up would act on a state that
  // has passed. The call still returns true, since the text itself was not refused.
  h.client->duringWrite = [&] { h.peer.beginKey(); };
  EXPECT_TRUE(write("hi"));
  EXPECT_EQ(acceptedRuns, 0);
  EXPECT_FALSE(h.session->hasPendingHostInsertion());
}

TEST_F(ObservedInsert, ACompositionChangedDuringTheWriteFailsIt) {
  // Unlike a mere key, changed composing text means the write no longer belongs to the composition
  // it was made for, so the call reports failure.
  h.client->duringWrite = [&] { h.peer.setComposing("x"); };
  EXPECT_FALSE(write("hi"));
  EXPECT_EQ(acceptedRuns, 0);
}

TEST_F(ObservedInsert, AWriteForAnOlderCompositionIsRefused) {
  // Taken before the new composition begins, so it is stale by the time of the write. The check
  // comes before the host is touched, hence 0 insertions.
  const auto target = h.session->currentTarget();
  h.session->beginZhComposition();
  EXPECT_FALSE(h.session->observedInsert("hi", 0, target, [&] { ++acceptedRuns; }));
  EXPECT_EQ(h.client->insertions, 0);
}

TEST_F(ObservedInsert, SecureInputDropsAPendingInsertionWithoutItsWork) {
  h.client->answer = HostWriteResult::unconfirmed;
  h.client->delivery = Delivery::nextTurn;
  EXPECT_TRUE(write("hi"));
  // The host already shows the text after this turn, so a confirmation would succeed; secure input
  // must discard the pending work without trying one.
  h.mainQueue.runPending();
  h.session->setSecureInput(true);
  EXPECT_FALSE(h.session->hasPendingHostInsertion());
  EXPECT_EQ(acceptedRuns, 0);
}

TEST_F(ObservedInsert, AttachingTheSameClientConfirmsAPendingInsertion) {
  h.client->answer = HostWriteResult::unconfirmed;
  h.client->delivery = Delivery::nextTurn;
  EXPECT_TRUE(write("hi"));
  h.mainQueue.runPending();
  // No key comes here: attaching is itself a point at which the session looks for the pending
  // text.
  h.session->attach(h.client);
  EXPECT_EQ(acceptedRuns, 1);
}

TEST_F(ObservedInsert, ReplacesUnitsBeforeTheCaret) {
  // Replacing one unit takes the space off the end of the host's text before the mark goes in.
  EXPECT_TRUE(write(".", 1));
  EXPECT_EQ(h.client->text(), "say.");
}

class CandidateSpaceTest : public ObservedInsert {
 protected:
  // A commit that ended in an automatic space, as the commit path records it.
  void commitWithSpace() {
    // The record is made while the host still shows the text from before the commit and is stored
    // after the write succeeded, so a failed write leaves no space to hand out.
    const auto space = h.session->candidateSpaceTransaction(h.client, "word ", 0);
    ASSERT_TRUE(space);
    ASSERT_TRUE(write("word "));
    h.peer.setCandidateSpace(space);
  }
};

TEST_F(CandidateSpaceTest, IsHandedToAClosingMarkWhileTheHostShowsExactlyTheCommit) {
  commitWithSpace();
  const auto space = h.session->takeCandidateSpace(".");
  ASSERT_TRUE(space);
  EXPECT_EQ(space->expectedText, "say word ");
  // Four units of earlier text and five of the commit put the caret at 9, right behind the
  // automatic space.
  EXPECT_EQ(space->caret, 9);
  EXPECT_FALSE(h.session->takeCandidateSpace(".")) << "handed out once";
}

TEST_F(CandidateSpaceTest, IsLostToALetterOrAnEditNearby) {
  commitWithSpace();
  EXPECT_FALSE(h.session->takeCandidateSpace("a"));

  commitWithSpace();
  // The x lands at the very start, away from the caret, yet the host no longer shows exactly the
  // expected text, so even a closing mark gets no space.
  h.client->typeAt(0, "x");
  EXPECT_FALSE(h.session->takeCandidateSpace("。"));

  commitWithSpace();
  h.session->invalidateCandidateSpace();
  EXPECT_FALSE(h.session->takeCandidateSpace("!"));
}

}  // namespace
}  // namespace tolv::core
