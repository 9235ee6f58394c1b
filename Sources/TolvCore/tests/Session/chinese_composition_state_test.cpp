#include <gtest/gtest.h>

#include "TolvCore/tests/Session/session_fakes.h"

namespace tolv::core {
namespace {

using testing::engineCandidate;
using testing::RecordingSessionDelegate;
using testing::ScriptedTextClient;
using testing::SessionHarness;
using Comparison = ChineseCompositionBoundary::Comparison;

// A Chinese composition typed into "before after" between the two words.
class ChineseCompositionState : public ::testing::Test {
 protected:
  void SetUp() override {
    h.client->setText("before after");
    h.client->placeCaret(7);
    h.start(Language::zh);
  }

  // What the first key of a composition and every key after it do.
  void type(std::string keys) {
    if (!h.session->hasComposing()) {
      h.session->beginZhComposition();
      ASSERT_TRUE(h.peer.captureChineseBoundary());
    }
    h.peer.beginKey();
    h.peer.setComposing(std::move(keys));
    ASSERT_TRUE(h.session->markCurrentComposition(true));
  }

  Comparison compare() {
    return h.session->compareChineseCompositionBoundary(h.session->chineseCompositionBoundary());
  }

  SessionHarness h;
};

TEST_F(ChineseCompositionState, WithoutAnEngineTheMarkedTextIsTheChosenWordsAndTheRawKeys) {
  type("nihao");
  h.peer.addChineseSegment(engineCandidate("你"), "ni");
  h.peer.setComposing("hao");
  ASSERT_TRUE(h.session->markCurrentComposition(true));
  EXPECT_EQ(h.client->markedText(), "你hao");
  EXPECT_EQ(h.session->pendingChineseText(), "你");
}

TEST_F(ChineseCompositionState, TheSameMarkedTextIsWrittenOnce) {
  type("ni");
  const int writes = h.client->markedWrites;
  ASSERT_TRUE(h.session->markCurrentComposition(true));
  EXPECT_EQ(h.client->markedWrites, writes);
}

TEST_F(ChineseCompositionState, ARefreshAfterTheUserMovedToAnotherClientWritesNothing) {
  type("ni");
  auto other = std::make_shared<ScriptedTextClient>(h.mainQueue);
  h.session->attach(other);
  EXPECT_FALSE(h.session->markCurrentComposition(false));
  EXPECT_EQ(other->markedWrites, 0);
}

TEST_F(ChineseCompositionState, OtherLanguagesShowTheirComposingDisplay) {
  h.start(Language::mnCyrl);
  h.peer.setComposing("сай");
  ASSERT_TRUE(h.session->markCurrentComposition(false));
  EXPECT_EQ(h.client->markedText(), "сай");

  h.start(Language::mvf);
  h.peer.setComposing("bi");
  ASSERT_TRUE(h.session->markCurrentComposition(false));
  const std::string letters = MvfRules().composingDisplay("bi");
  EXPECT_NE(letters, "bi");
  EXPECT_EQ(h.client->markedText(), letters);
  h.peer.setMvfPendingGap(true);
  ASSERT_TRUE(h.session->markCurrentComposition(false));
  EXPECT_EQ(h.client->markedText(), " " + letters) << "the word gap due before the composition";
}

TEST_F(ChineseCompositionState, AHostIsJudgedEditedOnlyAfterItOnceShowedTheComposition) {
  struct Case {
    const char* name;
    std::function<void(ScriptedTextClient&)> edit;
  };
  const Case edits[] = {
      {"typed before the composition", [](ScriptedTextClient& c) { c.typeAt(2, "x"); }},
      {"typed after the composition",
       [](ScriptedTextClient& c) { c.typeAt(c.lengthUTF16().value() - 1, "x"); }},
      {"caret moved inside the marked text", [](ScriptedTextClient& c) { c.placeCaret(8); }},
  };
  for (const auto& c : edits) {
    SCOPED_TRACE(c.name);
    SetUp();
    type("ni");
    c.edit(*h.client);
    EXPECT_EQ(compare(), Comparison::undecided) << "not yet seen in place";

    SetUp();
    type("ni");
    EXPECT_EQ(compare(), Comparison::intact);
    EXPECT_EQ(compare(), Comparison::intact);
    c.edit(*h.client);
    EXPECT_EQ(compare(), Comparison::edited);
  }
}

TEST_F(ChineseCompositionState, GrowingTheCompositionKeepsItIntact) {
  type("ni");
  EXPECT_EQ(compare(), Comparison::intact);
  type("nih");
  EXPECT_EQ(compare(), Comparison::intact);
}

TEST_F(ChineseCompositionState, AHostThatDoesNotReportItsMarkedTextIsNeverJudgedEdited) {
  type("ni");
  h.client->reportsState = false;
  EXPECT_EQ(compare(), Comparison::undecided);
  h.client->typeAt(0, "x");
  EXPECT_EQ(compare(), Comparison::undecided);
}

TEST_F(ChineseCompositionState, DiscardingAfterAnExternalEditUnmarksOnlyTheSessionsOwnText) {
  auto delegate = std::make_shared<RecordingSessionDelegate>();
  h.session->setDelegate(delegate);
  type("ni");
  h.peer.setGrabbedIndex(0);
  const auto composition = h.session->compositionID();
  const auto revision = h.session->candidateRevision();
  h.client->typeAt(0, "x");
  h.session->discardChineseCompositionAfterExternalEdit();
  EXPECT_FALSE(h.session->hasComposing());
  EXPECT_EQ(h.session->compositionID(), composition + 1);
  EXPECT_GT(h.session->candidateRevision(), revision);
  EXPECT_FALSE(h.session->chineseCompositionBoundary());
  EXPECT_FALSE(h.session->grabbedIndex());
  EXPECT_TRUE(h.session->contextDirty());
  EXPECT_EQ(h.client->rendering(), "xbefore |after") << "the keys shown marked go";
  EXPECT_TRUE(delegate->updates.back().words.empty());

  // Marked text the host itself changed is the host's: it stays.
  type("ni");
  h.client->typeAt(9, "X");
  ASSERT_EQ(h.client->rendering(), "xbefore [nX]i|after");
  h.session->discardChineseCompositionAfterExternalEdit();
  EXPECT_FALSE(h.session->hasComposing());
  EXPECT_EQ(h.client->rendering(), "xbefore [nX]i|after");
}

TEST_F(ChineseCompositionState, AnEditorSnapshotHoldsTheUnitsAroundTheCaret) {
  const auto snapshot = h.session->captureChineseEditor();
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(snapshot->selection, (HostTextRange{7, 0}));
  EXPECT_EQ(snapshot->length, 12);
  EXPECT_EQ(snapshot->before.size(), 7u);
  EXPECT_EQ(snapshot->after.size(), 5u);

  h.client->setText(std::string(100, 'a'));
  h.client->placeCaret(50);
  const auto wide = h.session->captureChineseEditor();
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->before.size(), 50u);
  EXPECT_EQ(wide->after.size(), 32u);
  h.client->placeCaret(90);
  EXPECT_EQ(h.session->captureChineseEditor()->before.size(), 65u);

  h.client->select({2, 3});
  EXPECT_FALSE(h.session->captureChineseEditor()) << "a selection is no caret";
}

TEST_F(ChineseCompositionState, SecureInputReadsAndWritesNothing) {
  h.session->setSecureInput(true);
  h.peer.setComposing("ni");
  EXPECT_FALSE(h.session->markCurrentComposition(true));
  EXPECT_FALSE(h.session->captureChineseEditor());
  EXPECT_FALSE(h.session->captureChineseCompositionBoundary());
  EXPECT_EQ(h.client->markedWrites, 0);
}

TEST_F(ChineseCompositionState, TheInputIdentityIsTheCompositionInInterceptModeAndTheEditorInDirectMode) {
  type("ni");
  const auto identity = h.session->chineseInputIdentity();
  ASSERT_TRUE(identity);
  const auto* composition = std::get_if<ChineseCompositionInput>(&*identity);
  ASSERT_TRUE(composition);
  EXPECT_EQ(composition->composition, h.session->compositionID());
  EXPECT_EQ(composition->boundary, h.session->chineseCompositionBoundary());

  auto settings = SessionSettings::factory(Language::zh);
  settings.commitMode = CommitMode::direct;
  h.client->unmarkText();
  h.start(Language::zh, nullptr, settings);
  const auto direct = h.session->chineseInputIdentity();
  ASSERT_TRUE(direct);
  EXPECT_TRUE(std::holds_alternative<ChineseEditorSnapshot>(*direct));
}

Candidate covering(std::string word, std::int64_t consumed) {
  auto candidate = engineCandidate(std::move(word));
  candidate.consumed = consumed;
  return candidate;
}

TEST_F(ChineseCompositionState, ChoosingALeadingPartKeepsComposingTheRestAndBackspaceTakesItBack) {
  type("nihao");
  const auto composition = h.session->compositionID();
  ASSERT_TRUE(h.session->chooseChineseSegment(covering("你", 2), h.session->currentTarget()));
  EXPECT_EQ(h.session->composingText(), "hao");
  EXPECT_EQ(h.client->markedText(), "你hao");
  ASSERT_EQ(h.session->pendingChineseSegments().size(), 1u);
  EXPECT_EQ(h.session->pendingChineseSegments()[0].consumedKeys, "ni");
  EXPECT_EQ(h.session->compositionID(), composition) << "still the same composition";

  ASSERT_TRUE(h.session->undoChineseSegment());
  EXPECT_EQ(h.session->composingText(), "nihao");
  EXPECT_EQ(h.client->markedText(), "nihao");
  EXPECT_TRUE(h.session->pendingChineseSegments().empty());
  EXPECT_FALSE(h.session->undoChineseSegment()) << "nothing left to take back";
}

TEST_F(ChineseCompositionState, OnlyACandidateCoveringPartOfTheKeysIsAPartialChoice) {
  type("nihao");
  for (const std::int64_t consumed : {0, -1, 5, 6}) {
    SCOPED_TRACE(consumed);
    EXPECT_FALSE(h.session->chooseChineseSegment(covering("你好", consumed), h.session->currentTarget()));
    EXPECT_EQ(h.session->composingText(), "nihao");
  }
}

}  // namespace
}  // namespace tolv::core
