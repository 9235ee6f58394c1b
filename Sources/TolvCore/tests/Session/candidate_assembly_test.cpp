/*
 * Exercises how a session builds its candidate list from user phrases, engine words, emoji and
 * quick date words. A test starts the harness with a language, an engine and settings, sets the
 * typed text on a fake peer and refreshes. It then reads words, origins, scores and window state
 * back from the session. The fake engine answers with the completions and predictions the test
 * gave it, so the remaining order and filtering are the session's own work.
 */
#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include "TolvCore/tests/Session/session_fakes.h"

namespace tolv::core {
namespace {

using testing::engineWordsOnly;
using testing::FakeCandidateEngine;
using testing::SessionHarness;

// Comparing the words alone checks order, duplicates and length in one step.
std::vector<std::string> words(const std::vector<Candidate>& candidates) {
  std::vector<std::string> result;
  for (const auto& candidate : candidates) result.push_back(candidate.word);
  return result;
}

UserPhrase phrase(std::string id, std::string text) {
  UserPhrase made;
  made.id = std::move(id);
  made.text = std::move(text);
  return made;
}

// GoogleTest builds a new fixture for each test, so session, engine and askedFor start fresh.
class CandidateAssembly : public ::testing::Test {
 protected:
  // refreshCandidates() is given no text, so the peer must hold the new keys before the call.
  void refresh(std::string keys) {
    h.peer.setComposing(std::move(keys));
    h.session->refreshCandidates();
  }

  SessionHarness h;
  // The test and the session share this engine, so its answers can still be changed after start().
  std::shared_ptr<FakeCandidateEngine> engine = std::make_shared<FakeCandidateEngine>();
  // Records what the phrase provider is asked, which shows that one refresh asks once and passes
  // the typed keys.
  std::vector<std::string> askedFor;
};

// The engine's "сайхан" gives way to the phrase of the same text, but two phrases with equal text
// both stay. The list is therefore three phrases followed by "сайн" and "сар".
TEST_F(CandidateAssembly, APhraseEqualToAnEngineWordStandsOnceInFront) {
  engine->completions["sa"] = {"сайн", "сар", "сайхан"};
  h.session->setPhraseProvider([this](std::string_view typed) {
    askedFor.emplace_back(typed);
    return std::vector<UserPhrase>{phrase("p1", "сайхан"), phrase("p2", "Сайн байна уу"),
                                   phrase("p3", "сайхан")};
  });
  h.start(Language::mnCyrl, engine, engineWordsOnly(Language::mnCyrl));
  refresh("sa");

  const auto& list = h.session->candidates();
  EXPECT_EQ(words(list), (std::vector<std::string>{"сайхан", "Сайн байна уу", "сайхан", "сайн", "сар"}));
  EXPECT_EQ(askedFor, std::vector<std::string>{"sa"});
  // Scores fall by 0.01 a place, 2.00, 1.99 and 1.98, in the order the provider returned the
  // phrases.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(list[i].origin, CandidateOrigin::phrase());
    EXPECT_DOUBLE_EQ(list[i].score, 2.0 - 0.01 * i);
    EXPECT_EQ(list[i].consumed, -1);
  }
  EXPECT_EQ(list[3].origin, CandidateOrigin::engine());
  EXPECT_EQ(h.session->phraseHitIds(),
            (std::map<std::string, std::string>{{"сайхан", "p1"}, {"Сайн байна уу", "p2"}}))
      << "a text shared by two phrases keeps the first one's id";
}

TEST_F(CandidateAssembly, PhrasesStayOutWhenSwitchedOffOrNoneMatch) {
  engine->completions["sa"] = {"сайн"};
  engine->completions["sai"] = {"сайн", "сайхан"};
  h.session->setPhraseProvider([](std::string_view typed) {
    return typed == "sa" ? std::vector<UserPhrase>{phrase("p1", "сайн уу")} : std::vector<UserPhrase>{};
  });
  SessionSettings settings = engineWordsOnly(Language::mnCyrl);
  h.start(Language::mnCyrl, engine, settings);
  refresh("sa");
  EXPECT_EQ(words(h.session->candidates()), (std::vector<std::string>{"сайн уу", "сайн"}));
  refresh("sai");
  EXPECT_EQ(words(h.session->candidates()), (std::vector<std::string>{"сайн", "сайхан"}));

  // The provider would still answer "sa", so the missing phrase is due to this setting alone.
  settings.phraseInCandidates = false;
  h.start(Language::mnCyrl, engine, settings);
  refresh("sa");
  EXPECT_EQ(words(h.session->candidates()), (std::vector<std::string>{"сайн"}));
}

TEST_F(CandidateAssembly, EmojiSuggestionsAreAtMostThreeAndNeverRepeatAWord) {
  // "celebrate" has three emoji and "newyear" three more: only the first three count.
  engine->completions["newyear"] = {"celebrate", "🎉"};
  // The default settings are needed here, because engineWordsOnly() switches emoji off.
  h.start(Language::mnCyrl, engine);
  refresh("newyear");
  const auto& list = h.session->candidates();
  // The limit of three applies before duplicates are removed. 🎉 is one of the three picked but is
  // already an engine word, so only two emoji are added and no fourth one fills the gap.
  EXPECT_EQ(words(list), (std::vector<std::string>{"celebrate", "🎉", "🎊", "🥳"}));
  EXPECT_EQ(list[2].origin, CandidateOrigin::emoji());
  EXPECT_DOUBLE_EQ(list[2].score, 0.0);
  EXPECT_EQ(list[1].origin, CandidateOrigin::engine()) << "the engine's own emoji stays the engine's";
}

TEST_F(CandidateAssembly, NoEmojiInDirectModeOrWhenSwitchedOff) {
  engine->completions["hello"] = {"hello"};
  h.start(Language::latin, engine);
  // Emoji are on by default, so the check below says something about direct mode only if this
  // language really starts in it.
  ASSERT_EQ(h.session->commitMode(), CommitMode::direct);
  // In direct mode the word comes from here and not from the composing text.
  h.peer.setDirectWord("hello");
  h.session->refreshCandidates();
  EXPECT_EQ(words(h.session->candidates()), std::vector<std::string>{"hello"});

  h.start(Language::mnCyrl, engine, engineWordsOnly(Language::mnCyrl));
  refresh("hello");
  EXPECT_EQ(words(h.session->candidates()), std::vector<std::string>{"hello"});
}

TEST_F(CandidateAssembly, AnEmptyListCollapsesTheWindowAndDropsTheGrab) {
  engine->completions["sa"] = {"сайн", "сайхан"};
  h.start(Language::mnCyrl, engine, engineWordsOnly(Language::mnCyrl));
  refresh("sa");
  h.peer.setExpanded(true);
  h.peer.setGrabbedIndex(1);
  refresh("sa");
  EXPECT_TRUE(h.session->expanded()) << "the same word keeps the window as it was";
  EXPECT_EQ(h.session->grabbedIndex(), 1);

  // The engine has no entry for "saq", so the list becomes empty, and that resets the window, the
  // grab and the page together.
  refresh("saq");
  EXPECT_TRUE(h.session->candidates().empty());
  EXPECT_FALSE(h.session->expanded());
  EXPECT_FALSE(h.session->grabbedIndex());
  EXPECT_EQ(h.session->pageStart(), 0);
}

TEST_F(CandidateAssembly, SecureInputAlwaysShowsAnEmptyList) {
  engine->completions["sa"] = {"сайн"};
  h.start(Language::mnCyrl, engine, engineWordsOnly(Language::mnCyrl));
  h.session->setSecureInput(true);
  refresh("sa");
  EXPECT_TRUE(h.session->candidates().empty());
  // The engine is not asked at all, as opposed to having its answer hidden, so text typed in
  // secure input does not reach it.
  EXPECT_EQ(engine->completeCalls, 0);
}

// Of the predictions, those that begin with U+202F, the narrow no-break space that joins a suffix
// to its word, are kept. Within a group only the first suffix stays, so the second entry of group
// 1 drops out, while a joined entry in no group passes. Five predictions become three.
TEST_F(CandidateAssembly, AfterACommitTraditionalMongolianOffersOneSuffixOfEachGroup) {
  engine->predictions = {"\u202F\u1824\u1828",                    // group 1
                         "\u182E\u1823\u1829\u182D\u1823\u182F",  // a word, not a suffix
                         "\u202F\u1826\u1828",                    // group 1 again
                         "\u202F\u1820\u1834\u1820",              // group 9
                         "\u202F\u182E\u1823\u1829"};             // joined, in no group
  auto delegate = std::make_shared<testing::RecordingSessionDelegate>();
  h.session->setDelegate(delegate);
  // The word passed last is the one that reaches the engine as context, as checked below.
  h.start(Language::mvf, engine, engineWordsOnly(Language::mvf), "\u182E\u1823\u1829\u182D\u1823\u182F");
  h.session->refreshCandidates(true);
  EXPECT_EQ(words(h.session->candidates()),
            (std::vector<std::string>{"\u202F\u1824\u1828", "\u202F\u1820\u1834\u1820",
                                      "\u202F\u182E\u1823\u1829"}));
  EXPECT_EQ(h.session->candidateSource(), CandidateSource::predict);
  EXPECT_EQ(engine->lastContext, std::vector<std::string>{"\u182E\u1823\u1829\u182D\u1823\u182F"});
  EXPECT_FALSE(delegate->updates.back().selectedIndex) << "nothing is highlighted until the user grabs one";

  // The only prediction is a full word, so the filter leaves nothing and the source goes back to
  // none.
  engine->predictions = {"\u182E\u1823\u1829\u182D\u1823\u182F"};
  h.session->refreshCandidates(true);
  EXPECT_TRUE(h.session->candidates().empty());
  EXPECT_EQ(delegate->updates.back().source, CandidateSource::none);

  engine->predictions = {"\u202F\u1824\u1828"};
  h.session->refreshCandidates();
  EXPECT_TRUE(h.session->candidates().empty()) << "without the flag nothing composed means no list";
}

// injectQuickDateTime() is called directly with a ready list, so no engine is needed. The fixed
// clock makes the words predictable: the Chinese forms drop leading zeros, as in "9时7分", while the
// numeric ones keep them, as in "09:07".
TEST_F(CandidateAssembly, QuickDateAndTimeWordsGoInFrontOfTheListAndKeepItWhole) {
  h.start(Language::zh, nullptr, engineWordsOnly(Language::zh));
  h.session->setQuickDateTimeNow(
      [] { return QDateTime(QDate(2026, 3, 5), QTime(9, 7), QTimeZone(8 * 3600)); });
  const std::vector<Candidate> engineWords = {testing::engineCandidate("2026-03-05"),
                                              testing::engineCandidate("日期")};

  // Unlike phrases, quick words do not replace an equal engine word, so the numeric date stands in
  // the list twice.
  const auto list = h.session->injectQuickDateTime("rq", engineWords);
  EXPECT_EQ(words(list),
            (std::vector<std::string>{"2026年3月5日", "2026-03-05", "2026/03/05", "2026-03-05", "日期"}));
  // Starting at 2.5, these scores lie above the 2.0 at which phrases start.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(list[i].origin, CandidateOrigin::quickDateTime());
    EXPECT_DOUBLE_EQ(list[i].score, 2.5 - 0.01 * i);
    EXPECT_EQ(list[i].consumed, -1);
  }
  EXPECT_EQ(words(h.session->injectQuickDateTime("sj", {})), (std::vector<std::string>{"09:07", "9时7分"}));
  // The keys must match in full: "rqa" only begins with "rq", so the list comes back unchanged.
  EXPECT_EQ(words(h.session->injectQuickDateTime("rqa", engineWords)), words(engineWords));

  SessionSettings direct = engineWordsOnly(Language::zh);
  direct.commitMode = CommitMode::direct;
  h.start(Language::zh, nullptr, direct);
  EXPECT_EQ(words(h.session->injectQuickDateTime("rq", engineWords)), words(engineWords))
      << "direct mode offers no quick words";
}

}  // namespace
}  // namespace tolv::core
