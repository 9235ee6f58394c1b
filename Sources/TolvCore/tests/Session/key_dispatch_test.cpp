/*
 * Sends key strokes to an InputSession and checks whether handle keeps the key or leaves it to the
 * host, what the scripted host then shows, and how the candidate list, its grid and the grabbed
 * index move. In intercept mode the typed keys are held as marked text, while in direct mode they
 * are already the host's own and the session only follows them with a list. A base fixture
 * supplies a fake engine, and derived ones add a two-page list, a direct-mode word or queries that
 * stay pending. Two tables press keys from several starting states, once per mode, and single
 * tests cover sequences of keys.
 */
#include <functional>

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

// Reduces candidates to their words, in list order, so that comparisons do not depend on the other
// fields of a candidate.
std::vector<std::string> words(const std::vector<Candidate>& candidates) {
  std::vector<std::string> result;
  for (const auto& candidate : candidates) result.push_back(candidate.word);
  return result;
}

// Shared ground for the key tests: the harness, the engine's rows and a recording delegate. Input
// is not started here, because language, settings and host text differ; the test or a derived
// fixture calls h.start.
class KeyDispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    // "s" has one word while "sa" and "sai" have two, so the length of the list shows whether it
    // followed a Backspace down to "s".
    engine->completions["s"] = {"сайн"};
    engine->completions["sa"] = {"сайн", "сайхан"};
    engine->completions["sai"] = {"сайн", "сайхан"};
    h.session->setDelegate(delegate);
  }
  // Sends one stroke per byte, so it suits ASCII keys only: a Cyrillic letter takes two bytes and
  // would be torn apart. It also expects the session to keep every key, as it does when letters
  // are composed.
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
  // Read after secure input is switched on, since that step restarts the session. Even a key that
  // is merely passed on normally raises this revision by one; here it must not move at all.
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

  // The third Backspace erases the last typed key and is still kept by the session. The emptied
  // list is published too, with no source, so the panel does not go on showing old words.
  EXPECT_TRUE(h.session->handle(KeyStroke::backspace));
  EXPECT_EQ(h.client->markedText(), "");
  EXPECT_EQ(h.client->text(), "");
  EXPECT_TRUE(h.session->candidates().empty());
  EXPECT_EQ(delegate->updates.back().source, CandidateSource::none);

  EXPECT_FALSE(h.session->handle(KeyStroke::backspace)) << "with nothing composed the host deletes";
  // The host has deleted something the session did not see, so its remembered words may no longer
  // match and must be read again.
  EXPECT_TRUE(h.session->contextDirty());
}

TEST_F(KeyDispatch, EscapeDiscardsTheTypedKeysOrOnlyCollapsesTheWindow) {
  h.start(Language::mnCyrl, engine, engineWordsOnly(Language::mnCyrl));
  type("sa");
  // With both a grid and typed keys present, Escape has two things it could undo; it undoes one
  // per press, the grid first.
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
    // The rows share one session and change it: the letter row, for one, leaves "sai" behind.
    // Keys, list and grid are therefore put back before every press.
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
  // The context is empty but not dirty. A dirty one would be filled again from the host and bring
  // back the words that Enter has just ended.
  EXPECT_FALSE(h.session->contextDirty());
  EXPECT_EQ(h.session->terminalActionKind(), 2);
}

TEST_F(KeyDispatch, TheStackKeySubjoinsTheNextTibetanLetterAndTogglesOff) {
  h.start(Language::bo, engine);
  EXPECT_TRUE(h.session->handle(KeyStroke::stack));
  EXPECT_TRUE(h.session->stackArmed());
  EXPECT_TRUE(h.session->handle(letter("\u0F40")));
  // The armed stack key turns U+0F40 into its subjoined form U+0F90, and it serves one letter
  // only, so it is off again afterwards.
  EXPECT_EQ(h.session->composingText(), "\u0F90");
  EXPECT_FALSE(h.session->stackArmed());

  EXPECT_TRUE(h.session->handle(KeyStroke::stack));
  // A second press disarms, so the next letter goes in as plain U+0F40 behind the subjoined one
  // already composed.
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
    // The setting decides which key types the tsheg: plain Space when it is on, Shift+Space when
    // it is off. Both must leave the same composition, U+0F40 followed by U+0F0B.
    EXPECT_TRUE(h.session->handle(spaceTsheg ? KeyStroke::space : shifted(KeyStroke::space)));
    EXPECT_EQ(h.session->composingText(), "\u0F40\u0F0B");
    EXPECT_EQ(h.session->terminalActionKind(), 1);
    // Clears the composed syllable, because the next pass runs on the same session.
    h.session->handle(KeyStroke::escape);
  }
}

TEST_F(KeyDispatch, ACursorMoveWithNothingComposedDropsTheListAndRereadsTheHost) {
  h.start(Language::mnCyrl, engine, engineWordsOnly(Language::mnCyrl));
  // Sentence tokens and a grabbed index are planted so that their removal can be seen; with both
  // empty from the start the checks below would prove nothing.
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
  // The line above holds 𝟙, which takes four bytes in UTF-8 and two units in UTF-16. A range
  // counted in the wrong unit would cut in the wrong place, while a correct one removes just the
  // three characters "2. ".
  h.client->setText("1. 𝟙\n2. ");
  // The mark counts for the very next Backspace only; the second one below finds it used up and
  // goes to the host.
  h.peer.setAutoNumberJustInserted("2. ");
  EXPECT_TRUE(h.session->handle(KeyStroke::backspace));
  EXPECT_EQ(h.client->text(), "1. 𝟙\n");
  EXPECT_FALSE(h.session->handle(KeyStroke::backspace)) << "the next Backspace is the host's again";
}

TEST_F(KeyDispatch, BackspaceBetweenAnAutoCompletedPairRemovesTheClosingMark) {
  h.start(Language::mnCyrl, engine, engineWordsOnly(Language::mnCyrl));
  h.client->setText("«»");
  // The caret stands between the two marks, the one place where the closing mark follows it
  // directly.
  h.client->placeCaret(1);
  h.peer.setPairJustCompleted("»");
  EXPECT_FALSE(h.session->handle(KeyStroke::backspace)) << "the host deletes the opening mark itself";
  // The session has removed the closing mark itself. The opening one is still there only because
  // the scripted host does not carry out the Backspace it was handed.
  EXPECT_EQ(h.client->text(), "«");
}

TEST_F(KeyDispatch, APairWhoseCloseWasTypedOverIsLeftAlone) {
  h.start(Language::mnCyrl, engine, engineWordsOnly(Language::mnCyrl));
  // The session still remembers a completed pair, but the host now has "x" after the caret. The
  // host's text decides, so nothing is deleted that the session did not insert.
  h.client->setText("«x");
  h.client->placeCaret(1);
  h.peer.setPairJustCompleted("»");
  EXPECT_FALSE(h.session->handle(KeyStroke::backspace));
  EXPECT_EQ(h.client->text(), "«x");
}

// Where a key stands when it is pressed.
enum class Before { nothing, composing, expanded, grabbed, grabbedInGrid };

// The host and the key revision just before the key.
struct Seen {
  // Holds the client's rendering and not just its text, so a moved caret or a changed marked range
  // shows up in a comparison as well.
  std::string host;
  std::uint64_t revision = 0;
};

// One row of a dispatch table. play brings the session to the state in before, presses key once,
// compares the result of handle with consumed, and then lets reached inspect what is left.
struct DispatchRow {
  const char* name;
  Before before;
  KeyStroke key;
  bool consumed;
  // What the handler the key reached leaves behind.
  std::function<void(const SessionHarness&, const Seen&)> reached;
};

// The host and the session as a key that went on to the application leaves
// them: a key raises the key revision once.
void untouched(const SessionHarness& h, const Seen& seen) {
  EXPECT_EQ(h.client->rendering(), seen.host);
  // play sets this count to zero right before the key, so the text put in while preparing the row
  // does not count.
  EXPECT_EQ(h.client->insertions, 0);
  EXPECT_EQ(h.session->keyRevision(), seen.revision + 1);
}

// A cursor move, which raises the key revision once more: the list is read
// again from a host whose text is untouched.
void caretMoved(const SessionHarness& h, const Seen& seen) {
  EXPECT_EQ(h.client->rendering(), seen.host);
  EXPECT_EQ(h.session->keyRevision(), seen.revision + 2);
  EXPECT_TRUE(h.session->contextDirty());
  EXPECT_TRUE(h.session->candidates().empty());
}

// A character stroke without any text. There is nothing to compose, so the key belongs to the
// application; in intercept mode the typed keys are committed before it goes on.
KeyStroke emptyCharacter() { return KeyStroke::character("", std::nullopt, false, false, std::nullopt); }

// Plays the dispatch tables. It swaps the two words for "sa" for seven, so that a second page
// exists to turn to.
class DispatchTable : public KeyDispatch {
 protected:
  void SetUp() override {
    // The base runs first because it writes its own row for "sa", which would otherwise overwrite
    // the longer one.
    KeyDispatch::SetUp();
    // Two pages of five on the recording panel.
    engine->completions["sa"] = {"сайн", "сайхан", "сар", "сарнай", "саяхан", "салхи", "сандал"};
  }
  // Plays one row: clear the host, start input in the given mode, prepare the state, take a
  // snapshot, press the key. All rows of a table share one harness, so starting over is what
  // separates them.
  void play(const DispatchRow& row, CommitMode mode) {
    SCOPED_TRACE(row.name);
    h.client->setText("");
    SessionSettings settings = engineWordsOnly(Language::mnCyrl);
    settings.commitMode = mode;
    h.start(Language::mnCyrl, engine, settings);
    if (row.before != Before::nothing) {
      // In direct mode the letters are the host's own; only the list follows them.
      if (mode == CommitMode::direct) {
        h.client->setText("sa");
        // No letter goes through handle on this path, so the session is told the word directly and
        // asked for a list.
        h.peer.setDirectWord("sa");
        h.session->refreshCandidates();
      } else {
        type("sa");
      }
      // Paging, digits and grabbing mean little without the full list, so the row stops here if it
      // is missing. ASSERT only leaves play, and the remaining rows still run.
      ASSERT_EQ(h.session->candidates().size(), 7u);
    }
    if (row.before == Before::expanded || row.before == Before::grabbedInGrid) {
      // Opened through the session's own call and not through the peer, so a grid that refuses to
      // open ends the row before the key is pressed.
      ASSERT_TRUE(h.session->setExpanded(true));
    }
    // Index 1 is "сайхан", which is why the rows that commit a grabbed candidate expect that word.
    if (row.before == Before::grabbed || row.before == Before::grabbedInGrid) h.peer.setGrabbedIndex(1);
    h.client->insertions = 0;
    // Taken as the last step before the key, so differences from it come from the key alone and
    // not from the preparation.
    const Seen seen{h.client->rendering(), h.session->keyRevision()};
    EXPECT_EQ(h.session->handle(row.key), row.consumed);
    row.reached(h, seen);
  }
};

// Brackets in the expected renderings enclose marked text and the bar is the caret. When a key is
// passed on while "sa" is composed, the result reads "sa|": the keys are committed without a space
// first, so the application's own action comes after them. Space adds a space to the typed keys,
// and a committed candidate brings one along.
TEST_F(DispatchTable, EveryInterceptKeyReachesItsHandler) {
  using enum Before;
  const DispatchRow rows[] = {
      {"a letter is composed", composing, letter("i"), true,
       [](const SessionHarness& h, const Seen&) { EXPECT_EQ(h.client->rendering(), "[sai]|"); }},
      {"a key that types nothing goes on, after the typed keys", composing, emptyCharacter(), false,
       [](const SessionHarness& h, const Seen&) { EXPECT_EQ(h.client->rendering(), "sa|"); }},
      {"a key that types nothing goes on", nothing, emptyCharacter(), false, untouched},
      {"the stack key arms", nothing, KeyStroke::stack, true,
       [](const SessionHarness& h, const Seen&) { EXPECT_TRUE(h.session->stackArmed()); }},
      {"a digit of the page commits its candidate", composing, digitKey(2), true,
       [](const SessionHarness& h, const Seen&) { EXPECT_EQ(h.client->rendering(), "сайхан |"); }},
      {"a digit the grid has no place for is swallowed", expanded, digitKey(1), true,
       [](const SessionHarness& h, const Seen&) {
         // On the closed list digit 2 commits the second word. In this grid the digit has no
         // candidate, and it must neither choose a word nor type a 1 into the host.
         EXPECT_EQ(h.client->rendering(), "[sa]|");
         EXPECT_TRUE(h.session->expanded());
       }},
      {"space commits the typed keys and a space", composing, KeyStroke::space, true,
       [](const SessionHarness& h, const Seen&) { EXPECT_EQ(h.client->rendering(), "sa |"); }},
      {"space with nothing composed goes on", nothing, KeyStroke::space, false, untouched},
      {"backspace erases a typed key", composing, KeyStroke::backspace, true,
       [](const SessionHarness& h, const Seen&) { EXPECT_EQ(h.client->rendering(), "[s]|"); }},
      {"backspace with nothing composed goes on", nothing, KeyStroke::backspace, false,
       [](const SessionHarness& h, const Seen& seen) {
         untouched(h, seen);
         // Beyond a plain pass-through the session has to note that the host is deleting text it
         // knew.
         EXPECT_TRUE(h.session->contextDirty());
       }},
      {"enter commits the typed keys", composing, KeyStroke::enter, true,
       [](const SessionHarness& h, const Seen&) { EXPECT_EQ(h.client->rendering(), "sa|"); }},
      {"enter commits the grabbed candidate", grabbed, KeyStroke::enter, true,
       [](const SessionHarness& h, const Seen&) { EXPECT_EQ(h.client->rendering(), "сайхан |"); }},
      {"enter with nothing composed goes on", nothing, KeyStroke::enter, false, untouched},
      {"escape collapses the grid", expanded, KeyStroke::escape, true,
       [](const SessionHarness& h, const Seen&) {
         EXPECT_FALSE(h.session->expanded());
         // The first Escape takes only the grid away; "sa" is still marked and a further press
         // would discard it.
         EXPECT_EQ(h.client->rendering(), "[sa]|");
       }},
      {"escape discards the typed keys", composing, KeyStroke::escape, true,
       [](const SessionHarness& h, const Seen&) {
         // A bare caret shows that the keys were thrown away. A commit would have left "sa|".
         EXPECT_EQ(h.client->rendering(), "|");
         EXPECT_TRUE(h.session->candidates().empty());
       }},
      {"escape with nothing composed goes on", nothing, KeyStroke::escape, false, untouched},
      {"tab opens the grid", composing, KeyStroke::tab, true,
       [](const SessionHarness& h, const Seen&) {
         EXPECT_TRUE(h.session->expanded());
         // Opening the grid highlights nothing. With the grid already open, the next Tab goes to
         // index 1 in this mode, whereas in direct mode it grabs index 0.
         EXPECT_EQ(h.session->grabbedIndex(), std::nullopt);
       }},
      {"tab in the grid steps forward", expanded, KeyStroke::tab, true,
       [](const SessionHarness& h, const Seen&) { EXPECT_EQ(h.session->grabbedIndex(), 1); }},
      {"shift+tab steps back", grabbed, shifted(KeyStroke::tab), true,
       [](const SessionHarness& h, const Seen&) { EXPECT_EQ(h.session->grabbedIndex(), 0); }},
      {"tab with nothing shown goes on", nothing, KeyStroke::tab, false, untouched},
      {"page forward turns the page", composing, KeyStroke::pageNext, true,
       [](const SessionHarness& h, const Seen&) {
         // Seven words at five to a page give pages starting at 0 and 5, so one step forward lands
         // on 5 and the highlight moves to the first word there.
         EXPECT_EQ(h.session->pageStart(), 5);
         EXPECT_EQ(h.session->grabbedIndex(), 5);
       }},
      {"page back on the first page is still the list's", composing, KeyStroke::pagePrev, true,
       [](const SessionHarness& h, const Seen&) { EXPECT_EQ(h.session->pageStart(), 0); }},
      {"a page key that types nothing goes on", nothing, KeyStroke::pageNext, false, untouched},
      {"shift+down opens the grid", composing, shifted(KeyStroke::arrowDown), true,
       [](const SessionHarness& h, const Seen&) { EXPECT_TRUE(h.session->expanded()); }},
      {"shift+up closes the grid", expanded, shifted(KeyStroke::arrowUp), true,
       [](const SessionHarness& h, const Seen&) { EXPECT_FALSE(h.session->expanded()); }},
      {"shift+left goes on, after the typed keys", composing, shifted(KeyStroke::arrowLeft), false,
       [](const SessionHarness& h, const Seen&) { EXPECT_EQ(h.client->rendering(), "sa|"); }},
      {"down opens the grid", composing, KeyStroke::arrowDown, true,
       [](const SessionHarness& h, const Seen&) { EXPECT_TRUE(h.session->expanded()); }},
      {"right moves the highlight, or keeps it with nowhere to go", composing, KeyStroke::arrowRight, true,
       [](const SessionHarness& h, const Seen&) { EXPECT_EQ(h.session->grabbedIndex(), 0); }},
      {"an arrow with nothing composed moves the caret", nothing, KeyStroke::arrowLeft, false, caretMoved},
      {"a cursor key goes on, after the typed keys", composing,
       KeyStroke::ofKind(KeyStroke::Kind::cursorMove), false,
       [](const SessionHarness& h, const Seen&) { EXPECT_EQ(h.client->rendering(), "sa|"); }},
      {"a cursor key with nothing composed moves the caret", nothing,
       KeyStroke::ofKind(KeyStroke::Kind::cursorMove), false, caretMoved},
  };
  for (const auto& row : rows) play(row, CommitMode::intercept);
}

// In direct mode "sa" is plain host text, so most keys go on without a commit. Choosing a
// candidate must therefore replace those letters: "sa" becomes "сайхан " and is not left standing
// in front of it. Page keys, Left and Space stay with the application unless a highlight shows
// that the user is working in the list.
TEST_F(DispatchTable, EveryDirectKeyReachesItsHandler) {
  using enum Before;
  // The letters typed so far are the host's own text.
  const auto highlightDropped = [](const SessionHarness& h, const Seen& seen) {
    untouched(h, seen);
    // Space goes to the host even with a word grabbed, so the highlight must go too; otherwise a
    // later Enter would replace text with a word the user has passed over.
    EXPECT_EQ(h.session->grabbedIndex(), std::nullopt);
  };
  const DispatchRow rows[] = {
      {"the stack key arms", nothing, KeyStroke::stack, true,
       [](const SessionHarness& h, const Seen&) { EXPECT_TRUE(h.session->stackArmed()); }},
      {"a key that types nothing goes on", composing, emptyCharacter(), false, untouched},
      {"backspace is the host's, the list follows the shorter word", composing, KeyStroke::backspace, false,
       [](const SessionHarness& h, const Seen& seen) {
         untouched(h, seen);
         // The list follows the session's own copy of the word, now "s", which has one row. The
         // scripted host still shows "sa" because it does not perform the deletion.
         EXPECT_EQ(words(h.session->candidates()), std::vector<std::string>{"сайн"});
       }},
      {"space is the host's and drops the highlight", grabbed, KeyStroke::space, false, highlightDropped},
      {"enter replaces the word with the grabbed candidate", grabbed, KeyStroke::enter, true,
       [](const SessionHarness& h, const Seen&) { EXPECT_EQ(h.client->rendering(), "сайхан |"); }},
      {"enter without a highlight goes on and ends the list", composing, KeyStroke::enter, false,
       [](const SessionHarness& h, const Seen& seen) {
         untouched(h, seen);
         EXPECT_TRUE(h.session->candidates().empty());
         // Enter ends the line in this mode as well, so the remembered words go together with the
         // list.
         EXPECT_TRUE(h.session->contextTokens().empty());
       }},
      {"escape closes the grid", expanded, KeyStroke::escape, true,
       [](const SessionHarness& h, const Seen&) {
         EXPECT_FALSE(h.session->expanded());
         // Closing the grid keeps all seven words; it takes an Escape with the grid closed, as in
         // the next row, to drop the list.
         EXPECT_EQ(h.session->candidates().size(), 7u);
       }},
      {"escape drops the list", composing, KeyStroke::escape, true,
       [](const SessionHarness& h, const Seen&) { EXPECT_TRUE(h.session->candidates().empty()); }},
      {"escape with nothing shown goes on", nothing, KeyStroke::escape, false, untouched},
      {"tab opens the grid", composing, KeyStroke::tab, true,
       [](const SessionHarness& h, const Seen&) { EXPECT_TRUE(h.session->expanded()); }},
      {"tab in the grid grabs the first candidate", expanded, KeyStroke::tab, true,
       [](const SessionHarness& h, const Seen&) { EXPECT_EQ(h.session->grabbedIndex(), 0); }},
      {"tab in the grid commits the grabbed candidate", grabbedInGrid, KeyStroke::tab, true,
       [](const SessionHarness& h, const Seen&) { EXPECT_EQ(h.client->rendering(), "сайхан |"); }},
      {"tab with nothing shown goes on", nothing, KeyStroke::tab, false, untouched},
      {"a page key without a highlight goes on", composing, KeyStroke::pageNext, false, untouched},
      {"a page key with a highlight turns the page", grabbed, KeyStroke::pageNext, true,
       [](const SessionHarness& h, const Seen&) { EXPECT_EQ(h.session->pageStart(), 5); }},
      {"an arrow moves the highlight", grabbed, KeyStroke::arrowRight, true,
       [](const SessionHarness& h, const Seen&) { EXPECT_EQ(h.session->grabbedIndex(), 1); }},
      {"down in the grid grabs the first candidate", expanded, KeyStroke::arrowDown, true,
       [](const SessionHarness& h, const Seen&) { EXPECT_EQ(h.session->grabbedIndex(), 0); }},
      {"left without a highlight moves the caret", composing, KeyStroke::arrowLeft, false, caretMoved},
      {"shift+down opens the grid", composing, shifted(KeyStroke::arrowDown), true,
       [](const SessionHarness& h, const Seen&) { EXPECT_TRUE(h.session->expanded()); }},
      {"shift+up closes the grid", expanded, shifted(KeyStroke::arrowUp), true,
       [](const SessionHarness& h, const Seen&) { EXPECT_FALSE(h.session->expanded()); }},
      {"shift+left moves the caret", composing, shifted(KeyStroke::arrowLeft), false, caretMoved},
      {"a cursor key moves the caret", composing, KeyStroke::ofKind(KeyStroke::Kind::cursorMove), false,
       caretMoved},
  };
  for (const auto& row : rows) play(row, CommitMode::direct);
}

// Starts each test in direct mode with "sai" as the followed word and its list already loaded, as
// if the letters had just been typed into the host.
class DirectKeys : public KeyDispatch {
 protected:
  void SetUp() override {
    KeyDispatch::SetUp();
    h.start(Language::mnCyrl, engine, settings());
    // The word is set after h.start, which begins a new session state, and before the refresh,
    // which looks candidates up for it.
    h.peer.setDirectWord("sai");
    h.session->refreshCandidates();
  }
  // The engine-only settings compose Cyrillic Mongolian by default, as the other tests show, so
  // direct mode has to be asked for.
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
  // "sai" shrinks to "sa", which has the same two words, so this step alone cannot show that the
  // list moved. The next Backspace reaches "s" and its single word.
  EXPECT_EQ(words(h.session->candidates()), (std::vector<std::string>{"сайн", "сайхан"}));
  EXPECT_FALSE(h.session->handle(KeyStroke::backspace));
  EXPECT_EQ(words(h.session->candidates()), (std::vector<std::string>{"сайн"}));
}

TEST_F(DirectKeys, TabAndDownOpenTheGridAndThenGrabTheFirstCandidate) {
  for (const auto& key : {KeyStroke::tab, KeyStroke::arrowDown}) {
    // The peer resets highlight and grid between the two keys. Escape would not do, because with
    // the grid closed it drops the list itself.
    h.peer.setGrabbedIndex(std::nullopt);
    h.peer.setExpanded(false);
    EXPECT_TRUE(h.session->handle(key));
    EXPECT_TRUE(h.session->expanded());
    // The first press only opens the grid; a grab at this point would let the next commit key take
    // a word nobody had chosen.
    EXPECT_EQ(h.session->grabbedIndex(), std::nullopt);
    EXPECT_TRUE(h.session->handle(key));
    EXPECT_EQ(h.session->grabbedIndex(), 0);
    EXPECT_EQ(delegate->updates.back().selectedIndex, 0);
  }
}

TEST_F(DirectKeys, EscapeDropsTheListOnceAndThenGoesToTheApplication) {
  EXPECT_TRUE(h.session->handle(KeyStroke::escape));
  EXPECT_TRUE(h.session->candidates().empty());
  // Once the list is gone Escape has nothing left to close, so the application gets it, for a
  // dialog for instance.
  EXPECT_FALSE(h.session->handle(KeyStroke::escape));
}

// Holds candidate queries back so that tests can press keys while one is still on its way. A query
// runs when executor->runNext is called, and its result reaches the session when h.mainQueue runs.
class PendingQueryKeys : public KeyDispatch {
 protected:
  void SetUp() override {
    KeyDispatch::SetUp();
    // Queries go to the executor only while the engine reports that it cannot answer at once, so
    // this flag and the executor below are needed together.
    engine->readyForSynchronousQuery = false;
    h.session->setAsyncExecutor(executor);
  }
  // Built from h.mainQueue, which exists by then because members of the base class are constructed
  // before those of a derived one.
  std::shared_ptr<ScriptedQueryExecutor> executor = std::make_shared<ScriptedQueryExecutor>(h.mainQueue);
};

// A key has to wait only if its effect depends on which words are listed. Space and Enter commit
// the typed keys unless a word is grabbed, Shift+Down merely opens the grid, and Backspace and
// Escape do not wait even with a grab.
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
  // The rows are about a query still under way, so there must be one. needsCurrentCandidates only
  // answers the question and presses nothing, so this one query lasts through all rows.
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
  // Without a highlight digits, Left and page keys are the application's, and waiting would only
  // delay them. Down enters the list and so still needs it.
  EXPECT_FALSE(h.session->needsCurrentCandidates(digitKey(1)));
  EXPECT_FALSE(h.session->needsCurrentCandidates(KeyStroke::arrowLeft));
  EXPECT_FALSE(h.session->needsCurrentCandidates(KeyStroke::pageNext));
  EXPECT_TRUE(h.session->needsCurrentCandidates(KeyStroke::arrowDown));
}

TEST_F(PendingQueryKeys, AKeyThatNeedsTheListShowsItFirstAndTheLateResultIsDropped) {
  h.start(Language::mnCyrl, engine, engineWordsOnly(Language::mnCyrl));
  type("sa");
  ASSERT_TRUE(h.session->pendingQuery());
  // Nothing has been shown yet, so the words seen after Tab were fetched because of Tab.
  EXPECT_TRUE(h.session->candidates().empty());

  h.session->handle(KeyStroke::tab);
  // The key does not wait for the executor: the session gets the list on the spot and gives up the
  // pending query, even though the engine said it was not ready.
  EXPECT_FALSE(h.session->pendingQuery());
  EXPECT_EQ(words(h.session->candidates()), (std::vector<std::string>{"сайн", "сайхан"}));
  EXPECT_EQ(delegate->updates.back().words, (std::vector<std::string>{"сайн", "сайхан"}));

  // The job handed out earlier still runs and reports back. Its result belongs to a query that was
  // given up, so it is counted as dropped and does not replace the list on show.
  ASSERT_TRUE(executor->runNext());
  h.mainQueue.runPending();
  EXPECT_EQ(h.session->asyncResultsDropped(), 1);
}

TEST_F(PendingQueryKeys, ANewLetterDropsTheResultOfTheOldComposition) {
  h.start(Language::mnCyrl, engine, engineWordsOnly(Language::mnCyrl));
  type("s");
  type("a");
  // Runs queued jobs until none is left, with both letters already typed. Their results still wait
  // on the main queue.
  while (executor->runNext()) {
  }
  h.mainQueue.runPending();
  // Two letters made two queries. The answer for "s" arrives when "sa" is composed and is dropped,
  // while the one for "sa" is still current and fills the list.
  EXPECT_EQ(h.session->asyncResultsDropped(), 1);
  EXPECT_EQ(words(h.session->candidates()), (std::vector<std::string>{"сайн", "сайхан"}));
}

}  // namespace
}  // namespace tolv::core
