/*
 * Drives whole input sessions against a scripted host and checks what the host shows, and what the
 * session still remembers, once text is committed. A test calls start with a language and
 * settings, builds a composition by typing or by planting a list, and then ends it with a digit,
 * space, Enter, a key that is passed on, or commitComposition. The host's scripted answer decides
 * whether the typed keys survive the commit. Tests that loop over cases share one harness, so they
 * start the session again and set the host text anew for each case.
 */
#include <gtest/gtest.h>

#include "TolvCore/tests/Session/session_fakes.h"

namespace tolv::core {
namespace {

using testing::digitKey;
using testing::engineCandidate;
using testing::engineWordsOnly;
using testing::FakeCandidateEngine;
using testing::letter;
using testing::RecordingSessionDelegate;
using testing::ScriptedTextClient;
using testing::SessionHarness;
using testing::shifted;

// The key carries its printed text as well as a word-character role, so the session can take one
// character out of a candidate instead of typing the bracket.
KeyStroke wordCharacterKey(std::string text, KeyStroke::WordCharacter which) {
  return KeyStroke::character(std::move(text), std::nullopt, false, false, which);
}

// Everything but the word and the origin is fixed, so tests that build candidates here depend on
// those two alone. They are the tests where spacing or a suffix connector is at stake.
Candidate candidateOf(std::string word, CandidateOrigin origin) {
  return Candidate(std::move(word), 1.0, -1, std::nullopt, std::nullopt, origin, std::nullopt, std::nullopt);
}

class CommitPaths : public ::testing::Test {
 protected:
  // Engine answers are looked up by the keys typed so far, so "s" has one candidate and "sa" has
  // two. The engine only reaches the session through start, which a test therefore has to call
  // before it types.
  void SetUp() override {
    engine->completions["s"] = {"сайн"};
    engine->completions["sa"] = {"сайн", "сайхан"};
    engine->completions["a"] = {"abc"};
    h.session->setDelegate(delegate);
  }
  void start(Language language, SessionSettings settings) { h.start(language, engine, settings); }
  void start(Language language) { start(language, engineWordsOnly(language)); }
  void type(std::string_view keys) {
    // Keys are cut byte by byte, so only ASCII can be typed this way. A failed ASSERT returns from
    // this helper alone; the calling test goes on and reports its own failures after it.
    for (const char key : keys) ASSERT_TRUE(h.session->handle(letter(std::string(1, key))));
  }
  // A list shown for the typed `keys`, as the engine would have answered.
  void showList(std::string keys, std::vector<Candidate> candidates) {
    // The keys are planted without passing through handle, so a list can be shown for keys such as
    // "beijing" that the engine has no answer for.
    h.peer.setComposing(std::move(keys));
    h.session->publish(std::move(candidates), CandidateSource::complete, true);
  }

  // GoogleTest builds a new fixture for each TEST_F, so nothing leaks between tests; only the
  // cases inside one loop share this state.
  SessionHarness h;
  std::shared_ptr<FakeCandidateEngine> engine = std::make_shared<FakeCandidateEngine>();
  std::shared_ptr<RecordingSessionDelegate> delegate = std::make_shared<RecordingSessionDelegate>();
};

TEST_F(CommitPaths, DigitsCommitTheCandidateOfTheShownPageOrAreTyped) {
  struct Case {
    const char* name;
    int digit;
    std::string host;  // the host afterwards, `|` the caret, [] the marked text
  };
  // "sa" has two candidates, so 1 and 2 each write a word plus the automatic space. Digit 3 has no
  // row to pick: "sa" is committed as typed and the digit follows it directly, giving "sa3" with
  // no space.
  const Case cases[] = {
      {"first", 1, "сайн |"},
      {"second", 2, "сайхан |"},
      {"past the page is typed after the keys", 3, "sa3|"},
      {"zero never selects", 0, "sa0|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The harness outlives the case, so without this the word of the previous case would still
    // stand in the rendering.
    h.client->setText("");
    start(Language::mnCyrl);
    type("sa");
    EXPECT_TRUE(h.session->handle(digitKey(c.digit)));
    EXPECT_EQ(h.client->rendering(), c.host);
  }
}

TEST_F(CommitPaths, ACandidateCommitClearsTheCompositionAndRemembersTheAutomaticSpace) {
  start(Language::mnCyrl);
  type("sa");
  EXPECT_TRUE(h.session->handle(digitKey(1)));
  EXPECT_EQ(h.session->composingText(), "");
  EXPECT_FALSE(h.session->hasComposing());
  EXPECT_FALSE(h.session->grabbedIndex());
  // The write is settled by the time handle returns. An unconfirmed answer would leave the
  // insertion pending instead.
  EXPECT_FALSE(h.session->hasPendingHostInsertion());
  EXPECT_TRUE(h.session->takeCandidateSpace(".")) << "a period may take the space's place";
}

TEST_F(CommitPaths, ARejectedWriteKeepsTheCompositionToChooseAgain) {
  start(Language::mnCyrl);
  type("sa");
  // The answer is switched only after typing, so the keys are composed normally and just the
  // commit meets the refusal.
  h.client->answer = HostWriteResult::rejected;
  // The digit still counts as handled although no word was written. Were it handed on, the host
  // would type a "1" next to the composition.
  EXPECT_TRUE(h.session->handle(digitKey(1)));
  EXPECT_EQ(h.session->composingText(), "sa");
  EXPECT_FALSE(h.session->takeCandidateSpace("."));
  EXPECT_EQ(h.session->candidates().size(), 2u) << "the list stays to choose from";
}

TEST_F(CommitPaths, AnUnconfirmedWriteEndsTheCompositionButForgetsTheRememberedSentence) {
  start(Language::mnCyrl);
  type("sa");
  // A remembered sentence is planted so that finding it empty afterwards proves it was dropped,
  // not that it was never there.
  h.peer.setSentenceTokens({"өдөр"});
  // With this answer the word may or may not have arrived, and here it never does. Keeping "sa" to
  // choose again could write the word twice, so the composition ends, unlike after a rejection.
  h.client->answer = HostWriteResult::unconfirmed;
  h.client->delivery = ScriptedTextClient::Delivery::never;
  EXPECT_TRUE(h.session->handle(digitKey(1)));
  EXPECT_EQ(h.session->composingText(), "");
  EXPECT_TRUE(h.session->hasPendingHostInsertion());
  EXPECT_TRUE(h.session->sentenceTokens().empty());
  // What now stands before the caret is unknown, so the context is marked dirty as well as the
  // sentence being emptied.
  EXPECT_TRUE(h.session->contextDirty());
}

TEST_F(CommitPaths, SpaceSelectsOrCommitsTheTypedKeysWithASpace) {
  struct Case {
    const char* name;
    SpaceSelectMode mode;
    bool grab;
    std::string host;
  };
  // Smart mode leaves Cyrillic Mongolian keys as typed until a candidate is grabbed, while "on"
  // takes the highlighted first row without any grab. Whichever text is written, exactly one space
  // follows it.
  const Case cases[] = {
      {"smart in Cyrillic Mongolian types", SpaceSelectMode::smart, false, "sa |"},
      {"smart with a grabbed candidate selects", SpaceSelectMode::smart, true, "сайхан |"},
      {"on selects the highlight", SpaceSelectMode::on, false, "сайн |"},
      {"off types", SpaceSelectMode::off, false, "sa |"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    h.client->setText("");
    SessionSettings settings = engineWordsOnly(Language::mnCyrl);
    settings.spaceSelectMode = c.mode;
    start(Language::mnCyrl, settings);
    type("sa");
    // The index counts from zero, so 1 is the second candidate, "сайхан", and cannot be confused
    // with the default highlight.
    if (c.grab) h.peer.setGrabbedIndex(1);
    EXPECT_TRUE(h.session->handle(KeyStroke::space));
    EXPECT_EQ(h.client->rendering(), c.host);
    EXPECT_FALSE(h.session->hasComposing());
  }
}

TEST_F(CommitPaths, EnterCommitsTheTypedKeysAndStartsANewContext) {
  start(Language::mnCyrl);
  h.client->setText("өдөр ");
  type("sa");
  EXPECT_TRUE(h.session->handle(KeyStroke::enter));
  EXPECT_EQ(h.client->rendering(), "өдөр sa|") << "no suffix after the typed keys";
  // Enter ends the context as well as the word: neither "өдөр" nor the "sa" just written is kept
  // for the next lookup.
  EXPECT_TRUE(h.session->contextTokens().empty());
  EXPECT_TRUE(h.session->sentenceTokens().empty());

  type("sa");
  h.peer.setGrabbedIndex(1);
  EXPECT_TRUE(h.session->handle(KeyStroke::enter));
  // The first Enter left the caret directly behind "sa", so the space before "сайхан" is written
  // by this second commit, where Latin meets Cyrillic. The space after it is the candidate's own
  // suffix.
  EXPECT_EQ(h.client->rendering(), "өдөр sa сайхан |") << "a grabbed candidate is committed";
}

TEST_F(CommitPaths, AKeyTheSessionPassesOnFirstCommitsTheTypedKeys) {
  start(Language::mnCyrl);
  type("sa");
  // False means the key still goes to the host. The typed keys must be written before that, or the
  // caret would move while they were still marked.
  EXPECT_FALSE(h.session->handle(KeyStroke::ofKind(KeyStroke::Kind::cursorMove)));
  EXPECT_EQ(h.client->rendering(), "sa|");
  EXPECT_FALSE(h.session->hasComposing());
  EXPECT_TRUE(h.session->candidates().empty());
  // The delegate has to be told as well: a last update with source none is what reports that the
  // list is gone.
  EXPECT_EQ(delegate->updates.back().source, CandidateSource::none);
}

TEST_F(CommitPaths, CommitCompositionDropsOrKeepsTheTypedKeys) {
  start(Language::mnCyrl);
  type("sa");
  h.session->commitComposition(false);
  EXPECT_EQ(h.client->rendering(), "|") << "the marked keys are removed, nothing written";
  EXPECT_FALSE(h.session->hasComposing());
  EXPECT_TRUE(h.session->candidates().empty());

  type("sa");
  h.session->commitComposition(true);
  EXPECT_EQ(h.client->rendering(), "sa|");

  type("sa");
  h.session->setSecureInput(true);
  // Revision and rendering are read after secure input is switched on, because the switch may
  // change them itself. The comparison then covers commitComposition alone.
  const auto revision = h.session->keyRevision();
  const std::string host = h.client->rendering();
  h.session->commitComposition(true);
  EXPECT_EQ(h.session->keyRevision(), revision) << "secure input: nothing happens";
  EXPECT_EQ(h.client->rendering(), host);
}

// The hook calls commitComposition while the digit's own write is still under way, when the
// composition is not yet cleared. If that inner call went ahead, the host would receive "sa" or a
// second word besides "сайн ".
TEST_F(CommitPaths, ACommitWhileTheHostWritesForTheSameCompositionWaits) {
  start(Language::mnCyrl);
  type("sa");
  h.client->duringWrite = [&] {
    h.client->duringWrite = nullptr;
    h.session->commitComposition(true);
  };
  EXPECT_TRUE(h.session->handle(digitKey(1)));
  EXPECT_EQ(h.client->rendering(), "сайн |") << "written once";
}

TEST_F(CommitPaths, TibetanCandidatesEndWithATshegOnlyWhenAsked) {
  for (const bool tsheg : {true, false}) {
    SCOPED_TRACE(tsheg ? "automatic tsheg" : "no tsheg");
    h.client->setText("");
    SessionSettings settings = engineWordsOnly(Language::bo);
    settings.boAutoTsheg = tsheg;
    // Mixed-script spacing is off so that no space can appear between the Tibetan letter and the
    // Latin "k"; whatever stands there must come from the tsheg setting.
    settings.autoSpaceMixed = false;
    start(Language::bo, settings);
    showList("k", {engineCandidate("ཀ")});
    EXPECT_TRUE(h.session->handle(digitKey(1)));
    EXPECT_EQ(h.client->text(), tsheg ? "ཀ་" : "ཀ");

    // The host is not emptied between the two commits, so the second result is the first text with
    // "k" behind it: "ཀ་k" with the setting on, "ཀk" with it off.
    showList("k", {engineCandidate("ཀ")});
    h.session->commitComposition(true);
    EXPECT_EQ(h.client->text(), (tsheg ? "ཀ་" : "ཀ") + std::string("k")) << "the typed keys get no suffix";
  }
}

TEST_F(CommitPaths, TibetanPlainSpaceCommitsTheTypedKeysThenTheSpace) {
  SessionSettings settings = engineWordsOnly(Language::bo);
  settings.boSpaceTsheg = true;
  start(Language::bo, settings);
  showList("k", {engineCandidate("ཀ")});
  // Shift asks for an ordinary space even though boSpaceTsheg is on. The list is on show to prove
  // that this space does not select: "k" is written, not "ཀ".
  EXPECT_TRUE(h.session->handle(shifted(KeyStroke::space)));
  EXPECT_EQ(h.client->rendering(), "k |");
  EXPECT_FALSE(h.session->hasComposing());
}

TEST_F(CommitPaths, MixedScriptsGetASpaceBetweenThemWhenAsked) {
  struct Case {
    const char* name;
    bool autoSpaceMixed;
    std::string before;
    std::string host;
  };
  // The gap depends on the last character before the caret: "сайн" followed by "abc" gets one, a
  // space already there is not doubled, and Latin after Latin gets none. The space behind "abc" is
  // the candidate's suffix and stays even with the switch off.
  const Case cases[] = {
      {"after a Cyrillic word", true, "сайн", "сайн abc |"},
      {"after a space", true, "сайн ", "сайн abc |"},
      {"switched off", false, "сайн", "сайнabc |"},
      {"after a Latin word", true, "xyz", "xyzabc |"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SessionSettings settings = engineWordsOnly(Language::mnCyrl);
    settings.autoSpaceMixed = c.autoSpaceMixed;
    start(Language::mnCyrl, settings);
    // The text is set after start, so the gap has to be decided from what the host holds at the
    // commit and not from something read at the start.
    h.client->setText(c.before);
    showList("a", {engineCandidate("abc")});
    EXPECT_TRUE(h.session->handle(digitKey(1)));
    EXPECT_EQ(h.client->rendering(), c.host);
  }
}

TEST_F(CommitPaths, ChineseSpacesLatinAndDigitsApartByTheirOwnSwitches) {
  struct Case {
    const char* name;
    std::string word;
    bool spaceLatin;
    bool spaceDigit;
    std::string host;
  };
  // Each row turns on one switch and leaves the other off, so the joined rows also show that the
  // wrong switch has no effect. None of the words gets a space behind it.
  const Case cases[] = {
      {"Latin spaced", "abc", true, false, "中 abc|"},
      {"Latin joined", "abc", false, true, "中abc|"},
      {"digits spaced", "2024", false, true, "中 2024|"},
      {"digits joined", "2024", true, false, "中2024|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SessionSettings settings = engineWordsOnly(Language::zh);
    settings.commitMode = CommitMode::direct;
    settings.zhSpaceLatin = c.spaceLatin;
    settings.zhSpaceDigit = c.spaceDigit;
    start(Language::zh, settings);
    h.client->setText("中");
    // "2024" carries the same English origin as "abc", yet obeys the digit switch, so the choice
    // between the two switches follows the characters of the word and not its origin.
    h.session->publish({candidateOf(c.word, CandidateOrigin::english())}, CandidateSource::complete, true);
    h.peer.setGrabbedIndex(0);
    EXPECT_TRUE(h.session->handle(KeyStroke::enter));
    EXPECT_EQ(h.client->rendering(), c.host);
  }
}

TEST_F(CommitPaths, ATraditionalMongolianSuffixDoesNotDoubleTheConnector) {
  start(Language::mvf);
  // The host text already ends with the narrow no-break space that joins a suffix to its stem, and
  // the candidate begins with the same character. Only one of the two may remain.
  h.client->setText("ᠮᠣᠩᠭᠣᠯ\u202F");
  showList("u", {candidateOf("\u202Fᠤᠨ", CandidateOrigin::mvfSuffix(1, 1))});
  EXPECT_TRUE(h.session->handle(digitKey(1)));
  EXPECT_EQ(h.client->text(), "ᠮᠣᠩᠭᠣᠯ\u202Fᠤᠨ");
}

TEST_F(CommitPaths, APhraseReportsItsUseAndForgetsTheSentence) {
  SessionSettings settings = engineWordsOnly(Language::mnCyrl);
  settings.phraseInCandidates = true;
  start(Language::mnCyrl, settings);
  // The provider answers for exactly "sa", so the phrase appears with the second key and not with
  // "s". It is installed before typing because the list is built while the keys arrive.
  h.session->setPhraseProvider([](std::string_view typed) {
    return typed == "sa" ? std::vector<UserPhrase>{{"p-7", "Сайн байна уу", "sa"}}
                         : std::vector<UserPhrase>{};
  });
  std::vector<std::string> used;
  h.session->setPhraseUsedHandler([&](const std::string& id) { used.push_back(id); });
  type("sa");
  h.peer.setSentenceTokens({"өдөр"});
  // The phrase must stand ahead of the engine's own "сайн", or digit 1 below would commit the
  // wrong row; hence an ASSERT.
  ASSERT_EQ(h.session->candidates().front().word, "Сайн байна уу");
  EXPECT_TRUE(h.session->handle(digitKey(1)));
  EXPECT_EQ(h.client->text(), "Сайн байна уу ");
  EXPECT_EQ(used, std::vector<std::string>{"p-7"});
  EXPECT_TRUE(h.session->sentenceTokens().empty());
}

TEST_F(CommitPaths, ChineseWordCharacterKeysCommitTheFirstOrLastCharacter) {
  struct Case {
    KeyStroke key;
    std::string host;
  };
  // "北京" has to be split by character and not by byte. The chosen character is written without a
  // suffix and the rest of the word is discarded.
  const Case cases[] = {
      {wordCharacterKey("[", KeyStroke::WordCharacter::first), "北|"},
      {wordCharacterKey("]", KeyStroke::WordCharacter::last), "京|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key.text);
    h.client->setText("");
    start(Language::zh);
    showList("beijing", {engineCandidate("北京")});
    EXPECT_TRUE(h.session->handle(c.key));
    EXPECT_EQ(h.client->rendering(), c.host);
    EXPECT_FALSE(h.session->hasComposing());
  }
}

TEST_F(CommitPaths, DirectModeReplacesTheTypedWordWithTheGrabbedCandidate) {
  SessionSettings settings = engineWordsOnly(Language::mnCyrl);
  settings.commitMode = CommitMode::direct;
  start(Language::mnCyrl, settings);
  h.client->setText("өдөр са");
  // In direct mode the letters are already in the host, so the session is told which of them form
  // the current word. The commit replaces those two letters and leaves "өдөр " alone.
  h.peer.setDirectWord("са");
  h.session->publish({engineCandidate("сайн"), engineCandidate("сайхан")}, CandidateSource::complete, true);
  h.peer.setGrabbedIndex(1);
  EXPECT_TRUE(h.session->handle(KeyStroke::enter));
  EXPECT_EQ(h.client->rendering(), "өдөр сайхан |");
  EXPECT_FALSE(h.session->grabbedIndex());
  EXPECT_TRUE(h.session->takeCandidateSpace(","));
}

}  // namespace
}  // namespace tolv::core
