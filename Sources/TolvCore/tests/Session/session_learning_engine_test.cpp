// Learning from what the user committed, on the real engine of the Latin
// language folder the build makes.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Notifications/notification_center.h"
#include "TolvCore/Engine/engine_handle.h"
#include "TolvCore/Foundation/log.h"
#include "TolvCore/tests/Session/session_fakes.h"
#include "TolvCore/tests/recording_log.h"

namespace tolv::core {
namespace {

using testing::letter;
using testing::ScriptedTextClient;
using testing::SessionHarness;

const std::filesystem::path kLatinFolder = std::filesystem::path(TOLV_TEST_LANGDATA) / "latin";
// A word the Latin lexicon does not know, so that only learning can bring it up.
const std::string kNewWord = "qzvwk";

// Runs a session on a real engine and collects the learning notifications it posts. Each test
// calls start() with its settings before it sends keys; tests that go through several cases reuse
// the session harness and must clear `posted` and the host's text between them.
class SessionLearning : public ::testing::Test {
 protected:
  void SetUp() override {
    engine = EngineHandle::open(Language::latin, kLatinFolder, false, false, false);
    ASSERT_TRUE(engine) << EngineHandle::lastError().value_or("no reason given");
    // The handler writes to this fixture, so TearDown removes the observer before anything else.
    observer = platform::NotificationCenter::local().addObserver(
        std::string(InputSession::learnActivityNotification), nullptr,
        [this](const platform::Notification& notification) { posted.push_back(notification.userInfo); });
  }
  void TearDown() override {
    platform::NotificationCenter::local().removeObserver(observer);
    // TearDown also runs after a failed SetUp, where the engine can be null.
    if (engine) engine->close();
  }
  void start(CommitMode mode, bool incognito = false, bool learningEnabled = true) {
    SessionSettings settings = SessionSettings::factory(Language::latin);
    settings.emojiSuggest = false;
    settings.commitMode = mode;
    settings.incognito = incognito;
    settings.learningEnabled = learningEnabled;
    h.start(Language::latin, engine, settings);
    // The engine's model gets its owner with the first query.
    (void)engine->complete("a", {}, 1);
    // Without an owner no learning can be prepared, and the tests that expect nothing to be
    // learned would pass for the wrong reason.
    ASSERT_TRUE(engine->nativeOwner());
  }
  // Letters of a direct-mode word, then the space that ends it.
  void typeDirect(const std::string& word) {
    for (const char key : word) ASSERT_TRUE(h.session->handle(letter(std::string(1, key))));
    // The session may leave the space to the application; it is then typed at the caret, so the
    // host ends up with the text a user would see.
    if (!h.session->handle(KeyStroke::space)) h.client->typeAt(h.client->selectionUTF16()->location, " ");
  }
  // Where the engine ranks `word` among its completions of `prefix`; none when absent.
  std::optional<std::size_t> rankOf(const std::string& word, const std::string& prefix) {
    engine->saveUserModel();  // the learning queued before has been applied
    // A word beyond the first 30 counts as absent. Ranks start at 0, so a smaller one is better.
    const auto candidates = engine->complete(prefix, {}, 30);
    const auto found = std::find_if(candidates.begin(), candidates.end(),
                                    [&](const Candidate& candidate) { return candidate.word == word; });
    if (found == candidates.end()) return std::nullopt;
    return static_cast<std::size_t>(found - candidates.begin());
  }

  std::shared_ptr<EngineHandle> engine;
  SessionHarness h;
  platform::NotificationCenter::ObserverId observer = 0;
  std::vector<platform::UserInfo> posted;
};

TEST_F(SessionLearning, ADirectWordIsLearnedOnceAtTheSpaceThatEndsIt) {
  start(CommitMode::direct);
  ASSERT_TRUE(h.session->handle(letter("a")));
  ASSERT_TRUE(h.session->handle(letter("b")));
  EXPECT_TRUE(posted.empty()) << "nothing is learned while the word grows";
  // The session learns at the space yet does not consume it; typing it is left to the host.
  EXPECT_FALSE(h.session->handle(KeyStroke::space));
  EXPECT_EQ(posted, (std::vector<platform::UserInfo>{{{"count", "1"}, {"lang", "latin"}}}));
  EXPECT_EQ(h.session->contextTokens(), (std::vector<std::string>{"ab"}));
}

TEST_F(SessionLearning, ADirectWordWithAnUnconfirmedLetterIsNotLearned) {
  struct Case {
    const char* name;
    char unconfirmed;  // the letter whose insertion the host never confirms
    ScriptedTextClient::Delivery delivery;
    bool reportsState;  // false: the host cannot show what it holds, so nothing confirms the letter
  };
  // In the second row, `a` goes out unconfirmed and lands at once but the host reports nothing,
  // while `b` is accepted and reported as usual. One such letter is enough to keep "ab" from being
  // learned.
  const Case cases[] = {
      {"the first letter never arrives", 'a', ScriptedTextClient::Delivery::never, true},
      {"the first letter arrives unseen", 'a', ScriptedTextClient::Delivery::immediate, false},
      {"the last letter arrives unseen", 'b', ScriptedTextClient::Delivery::immediate, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    posted.clear();
    // The harness is shared by the cases, so what one case left behind must go before the next one
    // starts.
    h.client->setText("");
    start(CommitMode::direct);
    for (const char key : std::string("ab")) {
      const bool unconfirmed = key == c.unconfirmed;
      h.client->answer = unconfirmed ? HostWriteResult::unconfirmed : HostWriteResult::accepted;
      h.client->delivery = unconfirmed ? c.delivery : ScriptedTextClient::Delivery::immediate;
      h.client->reportsState = !unconfirmed || c.reportsState;
      ASSERT_TRUE(h.session->handle(letter(std::string(1, key))));
    }
    // In the last row `b` leaves reporting off. It is back on before the space, so that the
    // missing confirmation of the letter, not a silent host at the space, is what stops the
    // learning.
    h.client->reportsState = true;
    h.session->handle(KeyStroke::space);
    EXPECT_TRUE(posted.empty());
  }
}

TEST_F(SessionLearning, ALetterConfirmedAtTheNextKeyKeepsTheWordLearnable) {
  start(CommitMode::direct);
  h.client->answer = HostWriteResult::unconfirmed;
  // With nextTurn the letter reaches the host when the main queue runs, which is before `b` here.
  // The word is thus complete and seen by the time the space ends it, unlike in the cases above.
  h.client->delivery = ScriptedTextClient::Delivery::nextTurn;
  ASSERT_TRUE(h.session->handle(letter("a")));
  h.mainQueue.runPending();  // the host shows the letter
  h.client->answer = HostWriteResult::accepted;
  h.client->delivery = ScriptedTextClient::Delivery::immediate;
  ASSERT_TRUE(h.session->handle(letter("b")));
  h.session->handle(KeyStroke::space);
  EXPECT_EQ(posted.size(), 1u);
}

TEST_F(SessionLearning, LearningTheEngineNoLongerTakesIsLoggedAndNotAnnounced) {
  const auto log = std::make_shared<testing::RecordingLog>();
  Log::useSystemLog(log);
  start(CommitMode::direct);
  ASSERT_TRUE(h.session->handle(letter("a")));
  ASSERT_TRUE(h.session->handle(letter("b")));
  engine->close();  // the learning prepared for the word can no longer be queued
  h.session->handle(KeyStroke::space);
  Log::useSystemLog(nullptr);
  EXPECT_TRUE(posted.empty());
  const auto messages = log->take();
  // Matches by prefix, so the detail after the colon is free to change; the message must appear
  // exactly once.
  EXPECT_EQ(
      std::count_if(messages.begin(), messages.end(),
                    [](const std::string& message) { return message.starts_with("已上屏词序列未写入: "); }),
      1);
  EXPECT_EQ(h.session->contextTokens(), (std::vector<std::string>{"ab"})) << "the word is still context";
}

TEST_F(SessionLearning, ALearnedWordRisesInTheNextCompletion) {
  start(CommitMode::direct);
  // None is the expected start, but a rank is possible if the engine already offers the word; then
  // it must move strictly up.
  const auto before = rankOf(kNewWord, "qzv");
  typeDirect(kNewWord);
  ASSERT_EQ(posted.size(), 1u);
  const auto after = rankOf(kNewWord, "qzv");
  ASSERT_TRUE(after) << "the engine offers the learned word";
  if (before) {
    EXPECT_LT(*after, *before);
  }
}

TEST_F(SessionLearning, ACommittedCandidateIsLearnedOnceTheHostShowsIt) {
  start(CommitMode::intercept);
  for (const char key : std::string("hel")) ASSERT_TRUE(h.session->handle(letter(std::string(1, key))));
  ASSERT_FALSE(h.session->candidates().empty());
  const std::string word = h.session->candidates().front().word;
  h.client->answer = HostWriteResult::unconfirmed;
  h.client->delivery = ScriptedTextClient::Delivery::nextTurn;
  // The digit picks the first candidate. The host answers unconfirmed, so the session has to wait
  // until the word is seen before it learns.
  ASSERT_TRUE(h.session->handle(testing::digitKey(1)));
  EXPECT_TRUE(posted.empty()) << "the host has not shown the word yet";
  h.mainQueue.runPending();
  h.client->answer = HostWriteResult::accepted;
  h.client->delivery = ScriptedTextClient::Delivery::immediate;
  h.session->handle(KeyStroke::escape);  // the next key finds the word in the host
  EXPECT_EQ(posted, (std::vector<platform::UserInfo>{{{"count", "1"}, {"lang", "latin"}}}));
  EXPECT_EQ(h.session->sentenceTokens(), (std::vector<std::string>{word}));
}

// No candidate is picked here: the typed letters themselves are committed, together with the space
// or comma that ends them.
TEST_F(SessionLearning, TypedKeysEndedByASpaceOrAMarkAreLearnedOnceTheHostShowsThem) {
  struct Case {
    const char* name;
    KeyStroke end;
    std::string shown;
  };
  const Case cases[] = {
      {"a space", KeyStroke::space, "hel "},
      {"a comma", letter(","), "hel,"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    posted.clear();
    h.client->setText("");
    start(CommitMode::intercept);
    for (const char key : std::string("hel")) ASSERT_TRUE(h.session->handle(letter(std::string(1, key))));
    h.client->answer = HostWriteResult::unconfirmed;
    h.client->delivery = ScriptedTextClient::Delivery::nextTurn;
    ASSERT_TRUE(h.session->handle(c.end));
    h.mainQueue.runPending();
    // The ending is part of the text the host has to show, so "hel" alone would not do.
    EXPECT_EQ(h.client->text(), c.shown);
    h.client->answer = HostWriteResult::accepted;
    h.client->delivery = ScriptedTextClient::Delivery::immediate;
    h.session->handle(KeyStroke::escape);  // the next key finds the keys and what ended them in the host
    EXPECT_EQ(posted, (std::vector<platform::UserInfo>{{{"count", "1"}, {"lang", "latin"}}}));
  }
}

TEST_F(SessionLearning, NothingIsLearnedInIncognitoOrWithLearningOff) {
  struct Case {
    const char* name;
    bool incognito;
    bool learningEnabled;
  };
  // Each row stops learning by one switch and leaves the other at its permissive value, so either
  // must be enough alone.
  const Case cases[] = {{"incognito", true, true}, {"learning off", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    posted.clear();
    h.client->setText("");
    start(CommitMode::direct, c.incognito, c.learningEnabled);
    // The later rank is compared with this one rather than with none, so the check holds even if
    // an earlier test taught the engine this word.
    const auto before = rankOf(kNewWord, "qzv");
    typeDirect(kNewWord);
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(h.session->contextTokens(), (std::vector<std::string>{kNewWord})) << "the context is kept";
    // rankOf applies queued learning, so a word queued without a notification would show up here.
    EXPECT_EQ(rankOf(kNewWord, "qzv"), before);
  }
}

// Kazakh typed with the layout's precomposed front vowels: the raw commit
// writes the lexicon's ٴ-first spelling, and that is what is learned, not
// the compatibility decomposition of the typed letters (بيٴليٴم).
TEST(SessionLearningKazakh, ARawCommitTeachesTheSpellingItWrote) {
  const auto engine = EngineHandle::open(
      Language::kkArab, std::filesystem::path(TOLV_TEST_LANGDATA) / "kk_arab", false, false, false);
  ASSERT_TRUE(engine) << EngineHandle::lastError().value_or("no reason given");
  SessionHarness h;
  SessionSettings settings = SessionSettings::factory(Language::kkArab);
  settings.commitMode = CommitMode::intercept;
  settings.learningEnabled = true;
  h.start(Language::kkArab, engine, settings);
  (void)engine->complete("ب", {}, 1);
  ASSERT_TRUE(engine->nativeOwner());
  // Strings, because each of these letters takes two bytes in UTF-8 and a loop over char would cut
  // them apart.
  for (const std::string key : {"ب", "ٸ", "ل", "ٸ", "م"}) ASSERT_TRUE(h.session->handle(letter(key)));
  // The five keys show as six letters: both ٸ become ى, and a single ٴ goes to the front.
  EXPECT_EQ(h.client->rendering(), "[ٴبىلىم]|");
  ASSERT_TRUE(h.session->handle(KeyStroke::space));
  EXPECT_EQ(h.client->text(), "ٴبىلىم ");
  ASSERT_TRUE(engine->saveUserModel());
  // "بي" would bring up the decomposed spelling if it had been learned, "ٴبى" the one that was
  // written.
  for (const std::string prefix : {"بي", "ٴبى"}) {
    SCOPED_TRACE(prefix);
    for (const Candidate& candidate : engine->complete(prefix, {}, 30)) {
      // The search starts at byte 1, so a leading ٴ passes and one further in fails.
      EXPECT_EQ(candidate.word.find("\u0674", 1), std::string::npos) << candidate.word << ": ٴ inside a word";
    }
  }
  engine->close();
}

}  // namespace
}  // namespace tolv::core
