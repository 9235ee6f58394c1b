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
using testing::shifted;

std::vector<std::string> words(const std::vector<Candidate>& candidates) {
  std::vector<std::string> result;
  for (const auto& candidate : candidates) result.push_back(candidate.word);
  return result;
}

class KeyDispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    engine->completions["s"] = {"сайн"};
    engine->completions["sa"] = {"сайн", "сайхан"};
    engine->completions["sai"] = {"сайн", "сайхан"};
    h.session->setDelegate(delegate);
  }
  void type(std::string_view keys) {
    for (const char key : keys) EXPECT_TRUE(h.session->handle(letter(std::string(1, key))));
  }

  SessionHarness h;
  std::shared_ptr<FakeCandidateEngine> engine = std::make_shared<FakeCandidateEngine>();
  std::shared_ptr<RecordingSessionDelegate> delegate = std::make_shared<RecordingSessionDelegate>();
};

TEST_F(KeyDispatch, SecureInputHandsEveryKeyOnUntouched) {
  h.start(Language::mnCyrl, engine, engineWordsOnly(Language::mnCyrl));
  h.session->setSecureInput(true);
  const auto revision = h.session->keyRevision();
  for (const auto& key : {letter("s"), KeyStroke::space, KeyStroke::backspace, KeyStroke::enter,
                          KeyStroke::escape, KeyStroke::tab, KeyStroke::arrowDown}) {
    EXPECT_FALSE(h.session->handle(key));
  }
  EXPECT_EQ(h.session->keyRevision(), revision);
  EXPECT_EQ(h.session->composingText(), "");
  EXPECT_EQ(h.client->text(), "");
}

TEST_F(KeyDispatch, LettersGrowAndBackspaceShrinksTheMarkedComposition) {
  h.start(Language::mnCyrl, engine, engineWordsOnly(Language::mnCyrl));
  type("sai");
  EXPECT_EQ(h.session->composingText(), "sai");
  EXPECT_EQ(h.client->markedText(), "sai");
  EXPECT_EQ(words(h.session->candidates()), (std::vector<std::string>{"сайн", "сайхан"}));

  EXPECT_TRUE(h.session->handle(KeyStroke::backspace));
  EXPECT_TRUE(h.session->handle(KeyStroke::backspace));
  EXPECT_EQ(h.session->composingText(), "s");
  EXPECT_EQ(h.client->markedText(), "s");
  EXPECT_EQ(words(h.session->candidates()), (std::vector<std::string>{"сайн"}));

  EXPECT_TRUE(h.session->handle(KeyStroke::backspace));
  EXPECT_EQ(h.client->markedText(), "");
  EXPECT_EQ(h.client->text(), "");
  EXPECT_TRUE(h.session->candidates().empty());
  EXPECT_EQ(delegate->updates.back().source, CandidateSource::none);

  EXPECT_FALSE(h.session->handle(KeyStroke::backspace)) << "with nothing composed the host deletes";
  EXPECT_TRUE(h.session->contextDirty());
}

TEST_F(KeyDispatch, EscapeDiscardsTheTypedKeysOrOnlyCollapsesTheWindow) {
  h.start(Language::mnCyrl, engine, engineWordsOnly(Language::mnCyrl));
  type("sa");
  h.peer.setExpanded(true);
  EXPECT_TRUE(h.session->handle(KeyStroke::escape));
  EXPECT_FALSE(h.session->expanded());
  EXPECT_EQ(h.session->composingText(), "sa") << "the first Escape only collapses";

  EXPECT_TRUE(h.session->handle(KeyStroke::escape));
  EXPECT_EQ(h.session->composingText(), "");
  EXPECT_EQ(h.client->rendering(), "|") << "nothing marked is left";
  EXPECT_TRUE(h.session->candidates().empty());

  EXPECT_FALSE(h.session->handle(KeyStroke::escape)) << "nothing composed: the application's Escape";
}

TEST_F(KeyDispatch, TheExpandedWindowStaysForItsOwnKeysAndCollapsesForTyping) {
  struct Case {
    const char* name;
    KeyStroke key;
    bool staysExpanded;
  };
  const Case cases[] = {
      {"letter", letter("i"), false},
      {"backspace", KeyStroke::backspace, false},
      {"page forward", KeyStroke::pageNext, true},
      {"arrow right", KeyStroke::arrowRight, true},
  };
  h.start(Language::mnCyrl, engine, engineWordsOnly(Language::mnCyrl));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    h.peer.setComposing("sa");
    h.session->refreshCandidates();
    h.peer.setExpanded(true);
    h.session->handle(c.key);
    EXPECT_EQ(h.session->expanded(), c.staysExpanded);
  }
}

TEST_F(KeyDispatch, EnterWithNothingComposedForgetsTheContextAndGoesOn) {
  h.start(Language::mnCyrl, engine, engineWordsOnly(Language::mnCyrl), "сайн байна");
  ASSERT_FALSE(h.session->contextTokens().empty());
  EXPECT_FALSE(h.session->handle(KeyStroke::enter));
  EXPECT_TRUE(h.session->contextTokens().empty());
  EXPECT_FALSE(h.session->contextDirty());
  EXPECT_EQ(h.session->terminalActionKind(), 2);
}

TEST_F(KeyDispatch, TheStackKeySubjoinsTheNextTibetanLetterAndTogglesOff) {
  h.start(Language::bo, engine);
  EXPECT_TRUE(h.session->handle(KeyStroke::stack));
  EXPECT_TRUE(h.session->stackArmed());
  EXPECT_TRUE(h.session->handle(letter("\u0F40")));
  EXPECT_EQ(h.session->composingText(), "\u0F90");
  EXPECT_FALSE(h.session->stackArmed());

  EXPECT_TRUE(h.session->handle(KeyStroke::stack));
  EXPECT_TRUE(h.session->handle(KeyStroke::stack));
  EXPECT_FALSE(h.session->stackArmed());
  EXPECT_TRUE(h.session->handle(letter("\u0F40")));
  EXPECT_EQ(h.session->composingText(), "\u0F90\u0F40");
}

TEST_F(KeyDispatch, TheTibetanTshegKeyTypesTheTshegIntoTheComposition) {
  for (const bool spaceTsheg : {true, false}) {
    SCOPED_TRACE(spaceTsheg);
    SessionSettings settings = SessionSettings::factory(Language::bo);
    settings.boSpaceTsheg = spaceTsheg;
    h.start(Language::bo, engine, settings);
    EXPECT_TRUE(h.session->handle(letter("\u0F40")));
    EXPECT_TRUE(h.session->handle(spaceTsheg ? KeyStroke::space : shifted(KeyStroke::space)));
    EXPECT_EQ(h.session->composingText(), "\u0F40\u0F0B");
    EXPECT_EQ(h.session->terminalActionKind(), 1);
    h.session->handle(KeyStroke::escape);
  }
}

TEST_F(KeyDispatch, ACursorMoveWithNothingComposedDropsTheListAndRereadsTheHost) {
  h.start(Language::mnCyrl, engine, engineWordsOnly(Language::mnCyrl));
  h.peer.setSentenceTokens({"сайн"});
  h.peer.setGrabbedIndex(0);
  const auto revision = h.session->keyRevision();
  EXPECT_FALSE(h.session->handle(KeyStroke::ofKind(KeyStroke::Kind::cursorMove)));
  EXPECT_GE(h.session->keyRevision(), revision + 2) << "the key and the move each raise it";
  EXPECT_TRUE(h.session->sentenceTokens().empty());
  EXPECT_TRUE(h.session->contextDirty());
  EXPECT_FALSE(h.session->grabbedIndex());
}

TEST_F(KeyDispatch, BackspaceAfterAnAutomaticNumberRemovesExactlyThatNumber) {
  h.start(Language::mnCyrl, engine, engineWordsOnly(Language::mnCyrl));
  h.client->setText("1. 𝟙\n2. ");
  h.peer.setAutoNumberJustInserted("2. ");
  EXPECT_TRUE(h.session->handle(KeyStroke::backspace));
  EXPECT_EQ(h.client->text(), "1. 𝟙\n");
  EXPECT_FALSE(h.session->handle(KeyStroke::backspace)) << "the next Backspace is the host's again";
}

TEST_F(KeyDispatch, BackspaceBetweenAnAutoCompletedPairRemovesTheClosingMark) {
  h.start(Language::mnCyrl, engine, engineWordsOnly(Language::mnCyrl));
  h.client->setText("«»");
  h.client->placeCaret(1);
  h.peer.setPairJustCompleted("»");
  EXPECT_FALSE(h.session->handle(KeyStroke::backspace)) << "the host deletes the opening mark itself";
  EXPECT_EQ(h.client->text(), "«");
}

TEST_F(KeyDispatch, APairWhoseCloseWasTypedOverIsLeftAlone) {
  h.start(Language::mnCyrl, engine, engineWordsOnly(Language::mnCyrl));
  h.client->setText("«x");
  h.client->placeCaret(1);
  h.peer.setPairJustCompleted("»");
  EXPECT_FALSE(h.session->handle(KeyStroke::backspace));
  EXPECT_EQ(h.client->text(), "«x");
}

class DirectKeys : public KeyDispatch {
 protected:
  void SetUp() override {
    KeyDispatch::SetUp();
    h.start(Language::mnCyrl, engine, settings());
    h.peer.setDirectWord("sai");
    h.session->refreshCandidates();
  }
  static SessionSettings settings() {
    SessionSettings direct = engineWordsOnly(Language::mnCyrl);
    direct.commitMode = CommitMode::direct;
    return direct;
  }
};

TEST_F(DirectKeys, BackspaceLeavesTheDeletionToTheHostAndFollowsTheShorterWord) {
  ASSERT_EQ(h.session->candidates().size(), 2u);
  h.peer.setSentenceTokens({"сайн"});
  EXPECT_FALSE(h.session->handle(KeyStroke::backspace));
  EXPECT_TRUE(h.session->sentenceTokens().empty());
  EXPECT_EQ(words(h.session->candidates()), (std::vector<std::string>{"сайн", "сайхан"}));
  EXPECT_FALSE(h.session->handle(KeyStroke::backspace));
  EXPECT_EQ(words(h.session->candidates()), (std::vector<std::string>{"сайн"}));
}

TEST_F(DirectKeys, TabAndDownOpenTheGridAndThenGrabTheFirstCandidate) {
  for (const auto& key : {KeyStroke::tab, KeyStroke::arrowDown}) {
    h.peer.setGrabbedIndex(std::nullopt);
    h.peer.setExpanded(false);
    EXPECT_TRUE(h.session->handle(key));
    EXPECT_TRUE(h.session->expanded());
    EXPECT_EQ(h.session->grabbedIndex(), std::nullopt);
    EXPECT_TRUE(h.session->handle(key));
    EXPECT_EQ(h.session->grabbedIndex(), 0);
    EXPECT_EQ(delegate->updates.back().selectedIndex, 0);
  }
}

TEST_F(DirectKeys, EscapeDropsTheListOnceAndThenGoesToTheApplication) {
  EXPECT_TRUE(h.session->handle(KeyStroke::escape));
  EXPECT_TRUE(h.session->candidates().empty());
  EXPECT_FALSE(h.session->handle(KeyStroke::escape));
}

class PendingQueryKeys : public KeyDispatch {
 protected:
  void SetUp() override {
    KeyDispatch::SetUp();
    engine->readyForSynchronousQuery = false;
    h.session->setAsyncExecutor(executor);
  }
  std::shared_ptr<ScriptedQueryExecutor> executor = std::make_shared<ScriptedQueryExecutor>(h.mainQueue);
};

TEST_F(PendingQueryKeys, OnlyKeysThatActOnTheListWaitForIt) {
  struct Case {
    const char* name;
    KeyStroke key;
    bool grabbed;
    bool needs;
  };
  const Case cases[] = {
      {"digit", digitKey(1), false, true},
      {"letter", letter("a"), false, false},
      {"space without a grab", KeyStroke::space, false, false},
      {"space with a grab", KeyStroke::space, true, true},
      {"enter without a grab", KeyStroke::enter, false, false},
      {"enter with a grab", KeyStroke::enter, true, true},
      {"tab", KeyStroke::tab, false, true},
      {"shift+down", shifted(KeyStroke::arrowDown), false, false},
      {"page forward", KeyStroke::pageNext, false, true},
      {"backspace", KeyStroke::backspace, true, false},
      {"escape", KeyStroke::escape, true, false},
  };
  h.start(Language::mnCyrl, engine, engineWordsOnly(Language::mnCyrl));
  h.peer.setComposing("sa");
  h.session->refreshCandidates();
  ASSERT_TRUE(h.session->pendingQuery());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    h.peer.setGrabbedIndex(c.grabbed ? std::optional<int>(0) : std::nullopt);
    EXPECT_EQ(h.session->needsCurrentCandidates(c.key), c.needs);
  }
}

TEST_F(PendingQueryKeys, NoKeyWaitsInDirectModeWithoutAGrab) {
  SessionSettings settings = engineWordsOnly(Language::mnCyrl);
  settings.commitMode = CommitMode::direct;
  h.start(Language::mnCyrl, engine, settings);
  h.peer.setDirectWord("sa");
  h.session->refreshCandidates();
  ASSERT_TRUE(h.session->pendingQuery());
  EXPECT_FALSE(h.session->needsCurrentCandidates(digitKey(1)));
  EXPECT_FALSE(h.session->needsCurrentCandidates(KeyStroke::arrowLeft));
  EXPECT_FALSE(h.session->needsCurrentCandidates(KeyStroke::pageNext));
  EXPECT_TRUE(h.session->needsCurrentCandidates(KeyStroke::arrowDown));
}

TEST_F(PendingQueryKeys, AKeyThatNeedsTheListShowsItFirstAndTheLateResultIsDropped) {
  h.start(Language::mnCyrl, engine, engineWordsOnly(Language::mnCyrl));
  type("sa");
  ASSERT_TRUE(h.session->pendingQuery());
  EXPECT_TRUE(h.session->candidates().empty());

  h.session->handle(KeyStroke::tab);
  EXPECT_FALSE(h.session->pendingQuery());
  EXPECT_EQ(words(h.session->candidates()), (std::vector<std::string>{"сайн", "сайхан"}));
  EXPECT_EQ(delegate->updates.back().words, (std::vector<std::string>{"сайн", "сайхан"}));

  ASSERT_TRUE(executor->runNext());
  h.mainQueue.runPending();
  EXPECT_EQ(h.session->asyncResultsDropped(), 1);
}

TEST_F(PendingQueryKeys, ANewLetterDropsTheResultOfTheOldComposition) {
  h.start(Language::mnCyrl, engine, engineWordsOnly(Language::mnCyrl));
  type("s");
  type("a");
  while (executor->runNext()) {
  }
  h.mainQueue.runPending();
  EXPECT_EQ(h.session->asyncResultsDropped(), 1);
  EXPECT_EQ(words(h.session->candidates()), (std::vector<std::string>{"сайн", "сайхан"}));
}

}  // namespace
}  // namespace tolv::core
