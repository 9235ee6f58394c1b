/*
 * Runs an InputSession inside a SessionHarness and checks what starting input, attaching a client,
 * secure input and a candidate policy do to its token lists, revisions and composition. Tests
 * usually read a counter first and compare afterwards, so they pin the size of a step and not an
 * absolute value. The session is driven through its own calls, while h.peer puts internal state in
 * place that would otherwise take a run of keys. The scripted client plays the host: its answer
 * and delivery decide whether and when an insertion shows up in its text.
 */
#include "TolvCore/Session/input_session.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TolvCore/tests/Session/session_fakes.h"

namespace tolv::core {
namespace {

using testing::engineCandidate;
using testing::FakeCandidateEngine;
using testing::ScriptedTextClient;
using testing::SessionHarness;

TEST(InputSessionLifecycle, StartsInputWithTheTokensBeforeTheCaretAndKeepsTheLastEight) {
  SessionHarness h;
  const auto editor = h.session->editorSession();
  const auto revision = h.session->keyRevision();
  h.start(Language::latin, nullptr, std::nullopt, "one two three four five");
  // Five words stand before the caret but only the last four are taken, so "one" is already gone
  // before anything is pushed.
  EXPECT_EQ(h.session->contextTokens(), (std::vector<std::string>{"two", "three", "four", "five"}));
  // Four tokens plus six make ten; the list holds eight, so the oldest two, "two" and "three",
  // fall out.
  for (const char* token : {"six", "seven", "eight", "nine", "ten", "eleven"}) h.session->pushContext(token);
  EXPECT_EQ(h.session->contextTokens(),
            (std::vector<std::string>{"four", "five", "six", "seven", "eight", "nine", "ten", "eleven"}));
  // Starting input raises each counter by exactly one, and the six pushes in between raise
  // neither.
  EXPECT_EQ(h.session->editorSession(), editor + 1);
  EXPECT_EQ(h.session->keyRevision(), revision + 1);
  EXPECT_EQ(h.session->language(), Language::latin);
  EXPECT_EQ(h.session->commitMode(), CommitMode::direct);
}

TEST(InputSessionLifecycle, SecureInputRestartsOnceAndReadsNoTextBeforeTheCaret) {
  SessionHarness h;
  h.start(Language::latin, nullptr, std::nullopt, "hello");
  const auto editor = h.session->editorSession();
  h.session->setSecureInput(true);
  // The repeated call changes nothing: a second restart would raise the editor session by two.
  h.session->setSecureInput(true);
  EXPECT_EQ(h.session->editorSession(), editor + 1);
  EXPECT_TRUE(h.session->contextTokens().empty());
  // Secure input is still on here, so a fresh start must leave the host's words unread as well.
  h.start(Language::latin, nullptr, std::nullopt, "hello again");
  EXPECT_TRUE(h.session->contextTokens().empty());
}

TEST(InputSessionLifecycle, StartInputStopsWhenConfirmingAPendingInsertionStartedSomethingNew) {
  SessionHarness h;
  h.start(Language::latin);
  h.client->answer = HostWriteResult::unconfirmed;
  // The text reaches the host on the next queue turn and the write is unconfirmed, so the
  // insertion is still pending when the next start looks at the host.
  h.client->delivery = ScriptedTextClient::Delivery::nextTurn;
  ASSERT_TRUE(h.session->observedInsert("hi", 0, std::nullopt, [&] { h.session->beginZhComposition(); }));
  h.mainQueue.runPending();
  const auto editor = h.session->editorSession();
  // This start first settles the pending insertion, whose callback begins a Chinese composition.
  // Carrying on would wipe out that new work, so the start gives up: the editor session and the
  // language stay as they were.
  h.start(Language::mnCyrl);
  EXPECT_EQ(h.session->editorSession(), editor);
  EXPECT_EQ(h.session->language(), Language::latin);
}

TEST(InputSessionLifecycle, AttachingTheSameClientKeepsTheQueryAndAnotherDropsIt) {
  SessionHarness h;
  h.start(Language::latin);
  const auto revision = h.session->candidateRevision();
  h.session->attach(h.client);
  EXPECT_EQ(h.session->candidateRevision(), revision);

  auto other = std::make_shared<ScriptedTextClient>(h.mainQueue);
  h.session->attach(other);
  EXPECT_EQ(h.session->candidateRevision(), revision + 1);
  // The three numbers are read from the session at this moment, so the old client is the only part
  // of the identity that is out of date.
  EXPECT_FALSE(h.session->isCurrent(
      {h.client, h.session->editorSession(), h.session->compositionID(), h.session->keyRevision()}));
}

TEST(InputSessionLifecycle, InputStartingInAnotherFieldEndsTheCompositionUnmarkedInItsOwn) {
  struct Case {
    const char* name;
    Language language;
    std::vector<std::string> keys;
    bool choosesLeadingWord;  // the digit 1 takes a word for the first keys first
  };
  const Case cases[] = {
      {"Cyrillic Mongolian", Language::mnCyrl, {"с", "а"}, false},
      {"Chinese", Language::zh, {"n", "i", "h", "a", "o"}, false},
      {"Chinese with a word chosen", Language::zh, {"n", "i", "h", "a", "o"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SessionHarness h;
    auto engine = std::make_shared<FakeCandidateEngine>();
    // Choosing 你 uses up the two keys "ni" and leaves "hao", so the engine also needs a row for
    // that remainder.
    engine->chineseRows["nihao"] = {"你/2", "你好"};
    engine->chineseRows["hao"] = {"好"};
    h.client->setText("пароль");
    h.start(c.language, engine, testing::engineWordsOnly(c.language));
    for (const auto& key : c.keys) ASSERT_TRUE(h.session->handle(testing::letter(key)));
    if (c.choosesLeadingWord) {
      ASSERT_TRUE(h.session->handle(testing::digitKey(1)));
    }
    // Without these two checks a row that never composed anything would pass, since there would be
    // nothing to clean up.
    ASSERT_TRUE(h.session->hasComposing());
    ASSERT_NE(h.client->markedText(), "");

    auto other = std::make_shared<ScriptedTextClient>(h.mainQueue);
    other->setText("x");
    h.session->attach(other);
    h.start(c.language, engine, testing::engineWordsOnly(c.language));
    // The old field keeps its own text with the caret at the end and none of the typed keys; the
    // new field does not inherit them either.
    EXPECT_EQ(h.client->rendering(), "пароль|");
    EXPECT_EQ(other->rendering(), "x|");
    EXPECT_FALSE(h.session->hasComposing());
  }
}

TEST(InputSessionLifecycle, CandidatePolicyEmptiesTokenListsByWhatChanged) {
  SessionHarness h;
  auto settings = SessionSettings::factory(Language::latin);
  settings.learningEnabled = true;
  settings.incognito = false;
  h.start(Language::latin, nullptr, settings, "alpha beta");
  h.peer.setSentenceTokens({"beta"});

  CandidatePolicy policy;
  // Only learning is switched off in this step, so the emptied sentence tokens can be put down to
  // it; the context tokens survive.
  policy.learningEnabled = false;
  policy.incognito = false;
  h.session->applyCandidatePolicy(policy);
  EXPECT_TRUE(h.session->sentenceTokens().empty());
  EXPECT_EQ(h.session->contextTokens(), (std::vector<std::string>{"alpha", "beta"}));

  // Learning goes back on so that incognito is the one restriction left, and this time the context
  // tokens are emptied.
  policy.learningEnabled = true;
  policy.incognito = true;
  h.session->applyCandidatePolicy(policy);
  EXPECT_TRUE(h.session->contextTokens().empty());
  EXPECT_TRUE(h.session->settings().incognito);
}

TEST(InputSessionLifecycle, CandidatePolicySetsTypoEditingOnlyWithFuzzyAndEditRecall) {
  SessionHarness h;
  h.start(Language::zh);
  CandidatePolicy policy;
  policy.recallFlags = RecallFlags{RecallFlags::edit};
  h.session->applyCandidatePolicy(policy);
  EXPECT_FALSE(h.session->settings().zhInputEditEnabled);
  policy.recallFlags = RecallFlags{RecallFlags::fuzzy, RecallFlags::edit};
  h.session->applyCandidatePolicy(policy);
  EXPECT_TRUE(h.session->settings().zhInputEditEnabled);
}

TEST(InputSessionLifecycle, CandidatePolicyWithNothingComposedPublishesNothing) {
  SessionHarness h;
  auto delegate = std::make_shared<testing::RecordingSessionDelegate>();
  h.session->setDelegate(delegate);
  h.start(Language::latin);
  // Baselines are read after the start, because starting input may publish and raise revisions
  // itself.
  const auto updates = delegate->updates.size();
  const auto revision = h.session->candidateRevision();
  const auto keys = h.session->keyRevision();
  h.session->applyCandidatePolicy({});
  EXPECT_EQ(delegate->updates.size(), updates);
  EXPECT_EQ(h.session->candidateRevision(), revision + 1);
  EXPECT_EQ(h.session->keyRevision(), keys + 1);
}

TEST(InputSessionLifecycle, CandidatePolicyRefreshesAComposition) {
  SessionHarness h;
  auto engine = std::make_shared<FakeCandidateEngine>();
  engine->completions["he"] = {"hello", "help"};
  h.start(Language::mnCyrl, engine, testing::engineWordsOnly(Language::mnCyrl));
  // The keys are set directly and no refresh is requested, so the two candidates can only come
  // from applying the policy.
  h.peer.setComposing("he");
  h.session->applyCandidatePolicy({});
  EXPECT_EQ(h.session->candidates().size(), 2u);
}

TEST(InputSessionLifecycle, EngineContextAddsPendingSegmentsAndKeepsTheLastEight) {
  SessionHarness h;
  h.start(Language::mnCyrl, nullptr, std::nullopt, "Нэг Хоёр Гурав Дөрөв");
  h.session->pushContext("Тав");
  h.session->pushContext("Зургаа");
  auto tokenised = engineCandidate("Долоо");
  tokenised.tokens = std::vector<std::string>{"Долоо", "Найм"};
  h.peer.addChineseSegment(tokenised, "a");
  h.peer.addChineseSegment(engineCandidate(" Ес "), "b");
  // Four host words, two pushed ones and three from the segments make nine, so "нэг" is dropped to
  // keep eight. A segment with tokens adds each of them, one without adds its word, and everything
  // comes out trimmed and in lower case.
  EXPECT_EQ(h.session->engineContext(),
            (std::vector<std::string>{"хоёр", "гурав", "дөрөв", "тав", "зургаа", "долоо", "найм", "ес"}));
}

TEST(InputSessionLifecycle, DirtyContextIsReadAgainFromTheHost) {
  SessionHarness h;
  h.start(Language::latin, nullptr, std::nullopt, "old words");
  h.client->setText("fresh text here");
  h.client->answer = HostWriteResult::unconfirmed;
  // The host text changes without the session being told, and the "x" never arrives. The
  // unconfirmed insertion marks the context dirty, which makes resolveContext read the host and
  // then clear the mark.
  h.client->delivery = ScriptedTextClient::Delivery::never;
  ASSERT_TRUE(h.session->observedInsert("x", 0, std::nullopt, [] {}));
  ASSERT_TRUE(h.session->contextDirty());
  EXPECT_EQ(h.session->resolveContext(), (std::vector<std::string>{"fresh", "text", "here"}));
  EXPECT_FALSE(h.session->contextDirty());
}

TEST(InputSessionLifecycle, DropUTF8PrefixNeverSplitsACharacter) {
  struct Case {
    std::int64_t bytes;
    std::string expected;
  };
  // "aб" is one byte plus two. Dropping 2 lands inside б and removes all of it, so a cut rounds up
  // to the next whole character; negative counts drop nothing and counts past the end leave an
  // empty string.
  for (const auto& c : {Case{0, "aб"}, Case{-1, "aб"}, Case{1, "б"}, Case{2, ""}, Case{3, ""}, Case{9, ""}}) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(InputSession::dropUTF8Prefix("aб", c.bytes), c.expected);
  }
  // The letter e is one byte and the combining accent two more, yet dropping a single byte removes
  // all three.
  EXPECT_EQ(InputSession::dropUTF8Prefix("e\u0301x", 1), "x") << "an accent stays with its letter";
}

}  // namespace
}  // namespace tolv::core
