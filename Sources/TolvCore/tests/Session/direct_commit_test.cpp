/*
 * Covers direct commit mode, in which letters are written into the host at once and the session
 * only remembers the word it believes to stand before the caret. That memory drives the candidates
 * and becomes context when a separator ends the word. If the host no longer shows the word, the
 * word and the whole remembered sentence are dropped. The fixture plays the host's part as well: a
 * space the session does not take is typed into the host at the caret.
 */
#include <gtest/gtest.h>

#include "TolvCore/tests/Session/session_fakes.h"

namespace tolv::core {
namespace {

using testing::engineWordsOnly;
using testing::FakeCandidateEngine;
using testing::letter;
using testing::ScriptedTextClient;
using testing::SessionHarness;

SessionSettings direct(Language language) {
  SessionSettings settings = engineWordsOnly(language);
  settings.commitMode = CommitMode::direct;
  return settings;
}

std::vector<std::string> words(const std::vector<Candidate>& candidates) {
  std::vector<std::string> out;
  for (const auto& candidate : candidates) out.push_back(candidate.word);
  return out;
}

class DirectCommit : public ::testing::Test {
 protected:
  void SetUp() override {
    engine->completions["h"] = {"hello", "help"};
    engine->completions["he"] = {"hello", "help"};
  }
  void start(Language language, SessionSettings settings, std::string host = "") {
    // The host is filled before the session starts and the same text is passed along, so the
    // session has context from its first key. The test that clears "well said" with Enter relies
    // on this.
    h.client->setText(host);
    h.start(language, engine, settings, host);
  }
  void start(Language language, std::string host = "") { start(language, direct(language), std::move(host)); }
  // Keys the session takes; a key it hands on reaches the host as the host's own typing.
  void type(std::string_view keys) {
    for (const char key : keys) {
      if (key == ' ') {
        if (!h.session->handle(KeyStroke::space)) h.client->typeAt(caret(), " ");
      } else {
        EXPECT_TRUE(h.session->handle(letter(std::string(1, key))));
      }
    }
  }
  // Counts UTF-16 units and needs a host that reports its selection, since the result is used
  // without a check.
  std::int64_t caret() const { return h.client->selectionUTF16()->location; }

  SessionHarness h;
  std::shared_ptr<FakeCandidateEngine> engine = std::make_shared<FakeCandidateEngine>();
};

TEST_F(DirectCommit, LettersGoStraightIntoTheHostAndTheWordFollowsThem) {
  start(Language::latin);
  type("he");
  EXPECT_EQ(h.client->rendering(), "he|") << "no marked text";
  EXPECT_EQ(h.session->directWordText(), "he");
  EXPECT_EQ(h.client->insertions, 2) << "each letter is written once, the word is never rewritten";
  EXPECT_EQ(words(h.session->candidates()), (std::vector<std::string>{"hello", "help"}));
}

TEST_F(DirectCommit, ASeparatorEndsTheWordAndKeepsItAsContext) {
  start(Language::latin);
  h.peer.setSentenceTokens({"say"});
  type("ab ");
  EXPECT_EQ(h.client->rendering(), "ab |");
  EXPECT_EQ(h.session->directWordText(), "");
  EXPECT_EQ(h.session->contextTokens(), (std::vector<std::string>{"ab"}));
  // The finished word is appended to the sentence already there, while the context tokens hold
  // just the word read before the caret.
  EXPECT_EQ(h.session->sentenceTokens(), (std::vector<std::string>{"say", "ab"}));
}

TEST_F(DirectCommit, AWordTheHostNoLongerShowsIsDroppedFromTheSentence) {
  struct Case {
    const char* name;
    std::function<void(ScriptedTextClient&)> change;
  };
  // After "ab" the caret stands at 2 with nothing selected. Each row breaks one part of that:
  // other text stands before the caret, the caret is inside the word, the word is selected, or
  // only "a" is left.
  const Case cases[] = {
      {"the user typed behind it", [](ScriptedTextClient& client) { client.typeAt(2, "x"); }},
      {"the caret went elsewhere", [](ScriptedTextClient& client) { client.placeCaret(1); }},
      {"a selection",
       [](ScriptedTextClient& client) {
         client.select({0, 2});
       }},
      {"the host lost the letters", [](ScriptedTextClient& client) { client.setText("a"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start(Language::latin);
    h.peer.setSentenceTokens({"say"});
    type("ab");
    c.change(*h.client);
    // The remembered word is compared with the host here, not when the host changes, so the change
    // goes unnoticed until this call.
    h.session->flushDirectWord(false);
    EXPECT_EQ(h.session->directWordText(), "");
    // "say" goes too, although only "ab" was in doubt: a sentence with an uncertain word is not
    // kept in part.
    EXPECT_TRUE(h.session->sentenceTokens().empty());
    EXPECT_TRUE(h.session->contextDirty());
  }
}

TEST_F(DirectCommit, EnterIsAHardBreakThatClearsTheContext) {
  start(Language::latin, "well said");
  // Without some context to begin with, the empty tokens checked below would prove nothing.
  ASSERT_FALSE(h.session->contextTokens().empty());
  type("ab");
  EXPECT_FALSE(h.session->handle(KeyStroke::enter));
  EXPECT_EQ(h.session->directWordText(), "");
  EXPECT_TRUE(h.session->contextTokens().empty());
  EXPECT_TRUE(h.session->sentenceTokens().empty());
  // The context is known to be empty after a hard break, so it is not dirty. A word lost from the
  // host leaves it in doubt instead.
  EXPECT_FALSE(h.session->contextDirty());
  EXPECT_TRUE(h.session->candidates().empty());
}

TEST_F(DirectCommit, ALetterTheHostRefusesIsNotPartOfTheWord) {
  start(Language::latin);
  type("a");
  h.client->answer = HostWriteResult::rejected;
  // The key counts as handled although the host refused it, so the remembered word must stay "a"
  // to match the host.
  EXPECT_TRUE(h.session->handle(letter("b")));
  EXPECT_EQ(h.session->directWordText(), "a");
}

TEST_F(DirectCommit, BackspaceShortensTheWordAndLeavesTheDeletionToTheHost) {
  start(Language::latin);
  type("hel");
  // The session shortens its word before the host has deleted anything. The engine has no answer
  // for "hel", so the list checked below can only come from a new lookup for "he".
  EXPECT_FALSE(h.session->handle(KeyStroke::backspace));
  EXPECT_EQ(h.session->directWordText(), "he");
  EXPECT_EQ(words(h.session->candidates()), (std::vector<std::string>{"hello", "help"}));
}

TEST_F(DirectCommit, TheLeadingGapComesOnlyBeforeTheFirstLetter) {
  SessionSettings settings = direct(Language::latin);
  settings.autoSpaceMixed = true;
  start(Language::latin, settings, "сайн");
  // The "a" meets Cyrillic and brings a space with it; the "b" follows a letter of its own word
  // and must not bring another.
  type("ab");
  EXPECT_EQ(h.client->rendering(), "сайн ab|");
}

TEST_F(DirectCommit, ANewTraditionalMongolianWordIsSetApartFromTheWordBefore) {
  SessionSettings settings = direct(Language::mvf);
  // With mixed-script spacing off, the space before "bc" can only come from the rule for starting
  // a new Mongolian word.
  settings.autoSpaceMixed = false;
  start(Language::mvf, settings, "ᠠᠳ");
  type("bc");
  EXPECT_EQ(h.client->rendering(), "ᠠᠳ bc|");
}

TEST_F(DirectCommit, AStackedTibetanConsonantIsWrittenSubjoined) {
  start(Language::bo);
  // Stacking is armed for one consonant only: the next letter, U+0F40, is written as its subjoined
  // form U+0F90, and the flag is cleared again.
  EXPECT_TRUE(h.session->handle(KeyStroke::stack));
  EXPECT_TRUE(h.session->stackArmed());
  EXPECT_TRUE(h.session->handle(letter("ཀ")));
  EXPECT_FALSE(h.session->stackArmed());
  EXPECT_EQ(h.client->rendering(), "ྐ|");
  EXPECT_EQ(h.session->directWordText(), "ྐ");
}

TEST_F(DirectCommit, APeriodTakesThePlaceOfTheSpaceAfterAGrabbedCandidate) {
  start(Language::latin);
  type("he");
  ASSERT_TRUE(h.session->handle(KeyStroke::arrowDown));  // opens the grid
  ASSERT_TRUE(h.session->handle(KeyStroke::arrowDown));  // grabs the first candidate
  ASSERT_EQ(h.session->grabbedIndex(), 0);
  ASSERT_TRUE(h.session->handle(KeyStroke::enter));
  ASSERT_EQ(h.client->rendering(), "hello |");
  // The space behind "hello" was added by the commit and not typed, so the period replaces it and
  // "hello " becomes "hello."
  EXPECT_TRUE(h.session->handle(letter(".")));
  EXPECT_EQ(h.client->rendering(), "hello.|");
  EXPECT_TRUE(h.session->contextTokens().empty()) << "a period ends the sentence";
}

TEST_F(DirectCommit, PunctuationEndsTheWordAndFollowsTheLanguagesRules) {
  struct Case {
    const char* name;
    Language language;
    std::string host;
    std::vector<std::string> keys;
    std::string rendering;
    std::vector<std::string> context;
  };
  // Consecutive digits must join into the single token "12" instead of "1" and "2". The shad takes
  // the place of the tsheg before it, so "ཀ་" loses its last character.
  const Case cases[] = {
      {"a comma after a word", Language::latin, "", {"a", "b", ","}, "ab,|", {"ab"}},
      {"a period ends the sentence", Language::latin, "", {"a", "b", "."}, "ab.|", {}},
      {"a shad replaces the tsheg", Language::bo, "ཀ་", {"།"}, "ཀ།|", {}},
      {"digits become one number", Language::latin, "", {"1", "2"}, "12|", {"12"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start(c.language, c.host);
    for (const auto& key : c.keys) EXPECT_TRUE(h.session->handle(letter(key)));
    EXPECT_EQ(h.client->rendering(), c.rendering);
    EXPECT_EQ(h.session->directWordText(), "");
    // The Tibetan row leaves its context empty only to fill the field; it is not an expectation,
    // so it is not compared.
    if (c.language == Language::latin) {
      EXPECT_EQ(h.session->contextTokens(), c.context);
    }
  }
}

}  // namespace
}  // namespace tolv::core
