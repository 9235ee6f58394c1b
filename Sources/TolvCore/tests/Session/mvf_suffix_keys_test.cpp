/*
 * After a committed Mongolian word, digits open groups of suffix forms and the engine may predict
 * suffixes by itself. The tests commit a word through a published list, press keys and compare the
 * list, the highlight and the host text. Some call handleMvfSuffixKey directly, because its three
 * answers matter: true when the key was taken, false when it goes to the host, and no value when
 * the normal dispatch should continue. The later tests cover the gap between words, the output
 * encoding, and the replay of keys that waited for a list.
 */
#include <gtest/gtest.h>

#include "TolvCore/Engine/mvf_encoder.h"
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

// The vowel class and the final consonant decide which form of a suffix comes first, so the
// expected order below holds for this word only.
const std::string kWord = "ᠠᠳ";  // masculine, ending in the hard consonant ᠳ
// Joins a suffix to its word without a normal space; every suffix form here begins with it.
const std::string kNnbsp = "\u202F";
// Group 3 after that word: the hard-consonant masculine form first.
const std::vector<std::string> kGroup3 = {kNnbsp + "ᠲᠤ", kNnbsp + "ᠳᠤ", kNnbsp + "ᠳᠦ", kNnbsp + "ᠲᠦ"};

// Has the same text and digit as a key of the main row and differs only in the keypad flag, so a
// different result must come from that flag.
KeyStroke keypadDigit(int digit) {
  return KeyStroke::character(std::to_string(digit), digit, false, true, {});
}

std::vector<std::string> words(const std::vector<Candidate>& candidates) {
  std::vector<std::string> out;
  for (const auto& candidate : candidates) out.push_back(candidate.word);
  return out;
}

class MvfSuffixKeys : public ::testing::Test {
 protected:
  void SetUp() override { h.session->setDelegate(delegate); }
  void start(SessionSettings settings = engineWordsOnly(Language::mvf)) {
    // The host is emptied before the session starts, so a table row does not see the word
    // committed by the row before it.
    h.client->setText("");
    h.start(Language::mvf, engine, settings);
  }
  // The user chose `word` from the list of the typed keys.
  void commitWord(const std::string& word) {
    // The keys and the list are put in place directly, so the helper does not depend on what the
    // engine would answer for "ad".
    h.peer.setComposing("ad");
    h.session->publish({engineCandidate(word)}, CandidateSource::complete, true);
    ASSERT_TRUE(h.session->handle(digitKey(1)));
    // The host receives the encoded form, which may differ from the candidate's own text. The
    // exact comparison also shows that no space follows the word.
    ASSERT_EQ(h.client->text(), MvfEncoder::encode(word, h.session->settings().mvfEncoding));
  }

  SessionHarness h;
  std::shared_ptr<FakeCandidateEngine> engine = std::make_shared<FakeCandidateEngine>();
  std::shared_ptr<RecordingSessionDelegate> delegate = std::make_shared<RecordingSessionDelegate>();
};

TEST_F(MvfSuffixKeys, ADigitAfterACommittedWordOpensItsGroupBestFormFirst) {
  start();
  commitWord(kWord);
  EXPECT_TRUE(h.session->handle(digitKey(3)));
  EXPECT_EQ(words(h.session->candidates()), kGroup3);
  // An opened group has a highlight from the start, unlike predicted suffixes, and this is why
  // space can commit straight away.
  EXPECT_EQ(h.session->grabbedIndex(), 0) << "the best form is highlighted";
  EXPECT_EQ(h.session->candidateSource(), CandidateSource::complete);
  EXPECT_EQ(delegate->updates.back().selectedIndex, 0);
  const auto& second = h.session->candidates()[1];
  // The origin counts forms from 1, so the candidate at index 1 is form 2 of group 3.
  EXPECT_EQ(second.origin, CandidateOrigin::mvfSuffix(3, 2));
  EXPECT_EQ(second.consumed, -1);
  EXPECT_EQ(second.score, 1.0);
  EXPECT_EQ(h.client->text(), kWord) << "nothing typed yet";
}

TEST_F(MvfSuffixKeys, SpaceCommitsTheHighlightedFormAndEnterTypesTheDigit) {
  struct Case {
    const char* name;
    std::vector<KeyStroke> keys;
    std::string host;
  };
  // A digit now selects from the list instead of opening another group: 4 takes the form at index
  // 3. Enter closes the list and types the digit that opened it, with a gap because the text
  // before it ends in a Mongolian letter.
  const Case cases[] = {
      {"space", {KeyStroke::space}, kWord + kGroup3[0]},
      {"down then space", {KeyStroke::arrowDown, KeyStroke::space}, kWord + kGroup3[1]},
      {"up stops at the first", {KeyStroke::arrowUp, KeyStroke::space}, kWord + kGroup3[0]},
      {"digit of the page", {digitKey(4)}, kWord + kGroup3[3]},
      {"enter", {KeyStroke::enter}, kWord + " 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row starts afresh, since the row before it has changed the host text and may have left
    // a list behind.
    start();
    commitWord(kWord);
    ASSERT_TRUE(h.session->handle(digitKey(3)));
    for (const auto& key : c.keys) EXPECT_TRUE(h.session->handle(key));
    EXPECT_EQ(h.client->text(), c.host);
  }
}

TEST_F(MvfSuffixKeys, WhileFormsAreShownKeysAreTakenPassedOnOrLeftToTheDispatch) {
  struct Case {
    const char* name;
    KeyStroke key;
    // No value means that the key is left to the normal dispatch, which is not the same as false,
    // where it goes to the host.
    std::optional<bool> result;
    std::size_t shown;  // candidates afterwards
  };
  const Case cases[] = {
      {"a letter does nothing", letter("a"), true, 4},
      {"punctuation goes on", letter(","), std::nullopt, 4},
      {"a digit past the list", digitKey(7), true, 4},
      {"digit 0", digitKey(0), true, 4},
      {"a keypad digit goes to the host", keypadDigit(2), false, 4},
      {"tab goes to the host", KeyStroke::tab, false, 4},
      {"shift goes on", shifted(digitKey(2)), std::nullopt, 4},
      {"escape closes the list", KeyStroke::escape, true, 0},
      {"backspace closes the list", KeyStroke::backspace, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start();
    h.client->setText(kWord);
    // The group is opened directly over text that was merely set, so the rows do not depend on a
    // commit or on the digit key.
    h.session->openMvfSuffixGroup(3);
    ASSERT_EQ(h.session->candidates().size(), 4u);
    // Calling the handler itself keeps the third answer visible; handle() would carry on and act
    // on the key.
    EXPECT_EQ(h.session->handleMvfSuffixKey(c.key), c.result);
    EXPECT_EQ(h.session->candidates().size(), c.shown);
    // None of these keys may change the host text, not even those passed on, because the handler
    // only reports them.
    EXPECT_EQ(h.client->text(), kWord);
  }
}

TEST_F(MvfSuffixKeys, OnlyPlainDigitsOpenAGroup) {
  struct Case {
    const char* name;
    KeyStroke key;
    bool opens;
  };
  // Keypad digits, shifted digits and 0 stay ordinary input, so numbers can still be typed after a
  // word.
  const Case cases[] = {
      {"digit", digitKey(9), true},
      {"keypad digit", keypadDigit(9), false},
      {"shifted digit", shifted(digitKey(9)), false},
      {"digit 0", digitKey(0), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start();
    commitWord(kWord);
    h.session->handle(c.key);
    // A list may also be shown for other reasons, so the origin of its first entry is checked as
    // well.
    const bool opened = !h.session->candidates().empty() &&
                        h.session->candidates().front().origin.kind() == CandidateOrigin::Kind::mvfSuffix;
    EXPECT_EQ(opened, c.opens);
  }
}

TEST_F(MvfSuffixKeys, AfterACommitThePredictedSuffixesAreChosenWithTheUsualKeys) {
  struct Case {
    const char* name;
    std::vector<KeyStroke> keys;
    std::optional<bool> lastResult;
    std::string host;
    std::vector<std::string> shown;
  };
  const std::string genitive = kNnbsp + "ᠶᠢᠨ";
  const std::string dative = kNnbsp + "ᠲᠤ";
  // The highlight decides what a digit means. After arrow down, 2 commits the second prediction;
  // without a highlight, 3 opens group 3 and commits nothing. Space and letters need no highlight
  // either: they close the list and go on to the normal dispatch.
  const Case cases[] = {
      // A committed suffix is a word again: the suffixes after it are offered.
      {"down highlights, a digit commits",
       {KeyStroke::arrowDown, digitKey(2)},
       true,
       kWord + genitive,
       {dative, genitive}},
      {"down then space", {KeyStroke::arrowDown, KeyStroke::space}, true, kWord + dative, {dative, genitive}},
      {"a digit without a highlight opens its group", {digitKey(3)}, true, kWord, kGroup3},
      {"escape closes the list", {KeyStroke::escape}, true, kWord, {}},
      {"space without a highlight goes on", {KeyStroke::space}, std::nullopt, kWord, {}},
      {"a letter goes on", {letter("a")}, std::nullopt, kWord, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start();
    // Has to be set before the commit, because the commit is what makes the session ask for
    // predictions.
    engine->predictions = {dative, genitive};
    commitWord(kWord);
    ASSERT_EQ(words(h.session->candidates()), (std::vector<std::string>{dative, genitive}));
    // Predictions appear without a highlight, so that typing can go on without choosing one by
    // accident.
    ASSERT_EQ(h.session->grabbedIndex(), std::nullopt);
    std::optional<bool> result;
    // Only the answer to the last key is kept; the earlier keys merely prepare the state.
    for (const auto& key : c.keys) result = h.session->handleMvfSuffixKey(key);
    EXPECT_EQ(result, c.lastResult);
    EXPECT_EQ(h.client->text(), c.host);
    EXPECT_EQ(words(h.session->candidates()), c.shown);
  }
}

TEST_F(MvfSuffixKeys, ANewWordGetsAGapUnlessTheUserTypedAVariationSelector) {
  start();
  h.client->setText(kWord);
  EXPECT_EQ(h.session->mvfWordGap(), " ");
  const std::string fvs = "\u180B";
  // The evidence is captured before the selector is inserted, while the host still shows the text
  // it will follow, and is handed to the session afterwards.
  const auto evidence = HostInsertionEvidence::capture(h.client, fvs, 0, h.session->editorSession());
  ASSERT_TRUE(evidence);
  h.client->insertText(fvs);
  h.peer.setMvfExplicitFvs(evidence);
  EXPECT_EQ(h.session->mvfWordGap(), "") << "the selector stays attached to its word";
  // Asking for the gap must not use up the evidence, so a second call has to give the same answer.
  EXPECT_EQ(h.session->mvfWordGap(), "") << "and the evidence stays";
  h.peer.setMvfExplicitFvs(std::nullopt);
  EXPECT_EQ(h.session->mvfWordGap(), " ") << "a selector the user did not type gets the gap";
  h.client->setText("abc");
  // The text no longer ends in a Mongolian letter, so no gap is needed.
  EXPECT_EQ(h.session->mvfWordGap(), "");
}

TEST_F(MvfSuffixKeys, TypingANewWordAfterAMongolianWordPutsTheGapInFront) {
  start();
  commitWord(kWord);
  engine->completions["b"] = {"ᠪ"};
  EXPECT_TRUE(h.session->handle(letter("b")));
  // Space chooses the first candidate and adds nothing after it; the only space in the result is
  // the gap in front.
  EXPECT_TRUE(h.session->handle(KeyStroke::space));
  EXPECT_EQ(h.client->text(), kWord + " ᠪ");
}

TEST_F(MvfSuffixKeys, ASuffixArrivesInTheChosenEncoding) {
  for (const MongolianEncoding encoding : {MongolianEncoding::unicode, MongolianEncoding::menksoft}) {
    SCOPED_TRACE(static_cast<int>(encoding));
    SessionSettings settings = engineWordsOnly(Language::mvf);
    settings.mvfEncoding = encoding;
    start(settings);
    commitWord(kWord);
    ASSERT_TRUE(h.session->handle(digitKey(3)));
    ASSERT_TRUE(h.session->handle(KeyStroke::space));
    // The word and the suffix are inserted separately, but together they must equal the encoding
    // of both as one string.
    EXPECT_EQ(h.client->text(), MvfEncoder::encode(kWord + kGroup3[0], encoding));
  }
}

TEST_F(MvfSuffixKeys, ReplayedKeysStayWithTheClientTheyWereTypedFor) {
  start();
  // Taken while the first client is attached; it ties the replayed keys to that client.
  const InputSession::CommitTarget owner = h.session->currentTarget();
  h.session->replayMvfKeys(std::vector<KeyStroke>{KeyStroke::space}, owner);
  // During a replay no key event is left that the host could handle itself, so a space the session
  // declines would otherwise be lost.
  EXPECT_EQ(h.client->text(), " ") << "a space the session leaves alone is written for it";

  auto other = std::make_shared<ScriptedTextClient>(h.mainQueue);
  h.session->attach(other);
  // The owner no longer matches the attached client, so the letter must not start a composition
  // and the space must not be written.
  h.session->replayMvfKeys(std::vector<KeyStroke>{letter("a"), KeyStroke::space}, owner);
  EXPECT_EQ(other->rendering(), "|");
  EXPECT_EQ(h.session->composingText(), "");
}

TEST_F(MvfSuffixKeys, ARankedSelectionCommitsItsCandidateAndReplaysTheRest) {
  start();
  h.peer.setComposing("ad");
  const InputSession::CommitTarget target = h.session->currentTarget();
  // The digit is the choice itself and is answered by the given candidate; only the keys after it
  // are replayed. If it were replayed too, it would act on the word just committed.
  h.session->applyRankedMvfSelection({{target, {digitKey(1), KeyStroke::space}}, engineCandidate(kWord)});
  EXPECT_EQ(h.client->text(), kWord + " ") << "the space after the choice reaches the host";
  EXPECT_EQ(h.session->composingText(), "");
}

}  // namespace
}  // namespace tolv::core
