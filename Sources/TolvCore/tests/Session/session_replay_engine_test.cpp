// Session scripts replayed on the real engine of the language folders the
// build makes: typing a word letter by letter shows the engine's pages.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TolvCore/tests/Session/session_replay.h"

namespace tolv::core::testing {
namespace {

std::string folderOf(const std::string& code) {
  return (std::filesystem::path(TOLV_TEST_LANGDATA) / code).string();
}

TEST(SessionReplayOnBuiltFolders, TypingAWordLetterByLetterShowsTheEnginesPageAfterEveryKey) {
  struct Case {
    std::string language;
    bool marksKeys;                 // false: direct mode, the letters are the host's own text
    std::vector<std::string> keys;  // what the word's letters leave composing, one by one
    std::string known;              // a word the page of the last keys holds
  };
  const Case cases[] = {
      {"latin", false, {"h", "he", "hel", "hell", "hello"}, "hello"},
      {"mn_cyrl", true, {"с", "са", "сай", "сайн"}, "сайн"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    SessionReplay replay;
    const auto opened = replay.step("open " + c.language + " " + folderOf(c.language));
    ASSERT_EQ(opened.find("cannot open"), std::string::npos) << opened;
    replay.step("start " + c.language);
    std::string last;
    for (const std::string& keys : c.keys) {
      last = replay.step("key " + keys);
      SCOPED_TRACE(last);
      EXPECT_EQ(descriptionLine(last, "marked: "), c.marksKeys ? keys : "");
      // The engine also offers near misses, but its best guess goes on from the keys.
      const auto page = pageWords(last);
      ASSERT_FALSE(page.empty());
      EXPECT_TRUE(page.front().starts_with(keys));
    }
    const auto page = pageWords(last);
    EXPECT_NE(std::find(page.begin(), page.end(), c.known), page.end()) << last;
  }
}

// Uyghur and Kazakh typed on their shipped layouts: the built folders
// complete a word's first letters, and a click commits the word. The
// Kazakh hamza key types ء, which the engine reads as the front-vowel mark
// its words begin with.
TEST(SessionReplayOnBuiltFolders, ArabicScriptWordsCompleteThroughTheShippedLayouts) {
  struct Case {
    std::string language;
    std::string typed;
    std::string word;
  };
  const Case cases[] = {
      {"ug", "كىت", "كىتاب"},
      {"ug", "مەك", "مەكتەپ"},
      {"kk_arab", "كىت", "كىتاپ"},
      {"kk_arab", "ءبىل", "ٴبىلىم"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language + " " + c.typed);
    SessionReplay replay;
    const auto opened = replay.step("open " + c.language + " " + folderOf(c.language));
    ASSERT_EQ(opened.find("cannot open"), std::string::npos) << opened;
    replay.step("panel 9");
    replay.step("start " + c.language + " intercept");
    const auto typed = replay.step("type " + c.typed);
    EXPECT_EQ(descriptionLine(typed, "marked: "), c.typed) << typed;
    const auto page = pageWords(typed);
    const auto at = std::find(page.begin(), page.end(), c.word);
    ASSERT_NE(at, page.end()) << typed;
    const auto clicked = replay.step("click " + std::to_string(at - page.begin() + 1));
    EXPECT_EQ(descriptionLine(clicked, "host: "), c.word + " |") << clicked;
  }
}

// The word after `label` in the list line ("... highlight WORD ...").
std::string listField(const std::string& description, const std::string& label) {
  const std::string line = descriptionLine(description, "list: ");
  const auto at = line.find("  " + label + " ");
  if (at == std::string::npos) return "(no " + label + ")";
  const auto from = at + label.size() + 3;
  return line.substr(from, line.find(' ', from) - from);
}

TEST(SessionReplayOnBuiltFolders, KeysMoveTheHighlightAndCommitWithTheGapAndSuffixRules) {
  struct Case {
    std::string language;
    std::string before;  // host text in another script: the first commit is spaced from it
    std::string typed;
  };
  const Case cases[] = {
      {"latin", "сайн", "hel"},
      {"mn_cyrl", "hello", "сай"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    SessionReplay replay;
    replay.step("open " + c.language + " " + folderOf(c.language));
    replay.step("host " + c.before);
    replay.step("start " + c.language + " intercept");
    const auto typed = replay.step("type " + c.typed);
    ASSERT_EQ(descriptionLine(typed, "marked: "), c.typed) << typed;
    const auto page = pageWords(typed);
    ASSERT_EQ(page.size(), 5u) << "a full page of the panel: " << typed;
    const auto all = descriptionLine(typed, "list: ");
    const int count = std::stoi(all);
    ASSERT_GT(count, 6) << "a second row in the grid";

    auto shown = replay.step("press Tab");
    EXPECT_NE(descriptionLine(shown, "list: ").find("  expanded"), std::string::npos)
        << "the first Tab opens the grid";
    EXPECT_EQ(listField(shown, "highlight"), page[0]);
    EXPECT_EQ(listField(replay.step("press Tab"), "highlight"), page[1]);
    shown = replay.step("press Up");
    EXPECT_EQ(listField(shown, "highlight"), page[1]) << "nothing above the top row: the highlight stays";
    EXPECT_EQ(shown.find("went to the application"), std::string::npos) << shown;
    EXPECT_EQ(listField(replay.step("press Right"), "highlight"), page[2]);
    EXPECT_EQ(listField(replay.step("press Left"), "highlight"), page[1]);
    shown = replay.step("press Down");
    EXPECT_EQ(pageWords(shown).size(), static_cast<std::size_t>(count)) << "the grid shows the whole list";
    EXPECT_EQ(listField(shown, "highlight"), pageWords(shown)[6]) << "the row below, same column";
    EXPECT_EQ(listField(replay.step("press Up"), "highlight"), page[1]);
    shown = replay.step("press Escape");
    EXPECT_EQ(descriptionLine(shown, "list: ").find("expanded"), std::string::npos) << shown;
    EXPECT_EQ(descriptionLine(shown, "marked: "), c.typed) << "Escape only closed the grid";

    // A digit commits that candidate of the page: a space between the scripts, the word, its space.
    const std::string afterDigit = c.before + " " + page[2] + " ";
    EXPECT_EQ(descriptionLine("\n" + replay.step("press 3"), "host: "), afterDigit + "|");
    // Space commits the typed keys: nothing between them and the space before.
    replay.step("type " + c.typed);
    const std::string afterSpace = afterDigit + c.typed + " ";
    EXPECT_EQ(descriptionLine("\n" + replay.step("press space"), "host: "), afterSpace + "|");
    // Return commits the typed keys alone; with nothing composed it is the application's.
    replay.step("type " + c.typed);
    EXPECT_EQ(descriptionLine("\n" + replay.step("press Return"), "host: "), afterSpace + c.typed + "|");
    const auto passed = replay.step("press Return");
    EXPECT_TRUE(passed.starts_with("Return went to the application\n")) << passed;
    EXPECT_EQ(descriptionLine("\n" + passed, "host: "), afterSpace + c.typed + "\\n|");
  }
}

TEST(SessionReplayOnBuiltFolders, AClickOnAPageThatWasReplacedIsIgnored) {
  struct Case {
    std::string replacing;  // what replaces the page the click was made on
    std::string marked;     // the composition the click leaves
  };
  const Case cases[] = {
      {"type й", "сай"},
      {"press PageDown", "са"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.replacing);
    SessionReplay replay;
    replay.step("open mn_cyrl " + folderOf("mn_cyrl"));
    replay.step("start mn_cyrl");
    const std::string old = listField(replay.step("type са"), "presentation");
    const auto current = replay.step(c.replacing);
    const auto page = pageWords(current);
    ASSERT_FALSE(page.empty()) << current;
    ASSERT_NE(listField(current, "presentation"), old);

    const auto stale = replay.step("click 1 on " + old);
    EXPECT_TRUE(stale.starts_with("the click no longer applies: ignored\n")) << stale;
    EXPECT_EQ(descriptionLine("\n" + stale, "host: "), "[" + c.marked + "]|");
    EXPECT_EQ(descriptionLine("\n" + replay.step("click 1"), "host: "), page[0] + " |");
  }
}

TEST(SessionReplayOnBuiltFolders, WithoutAWindowTheSessionPagesByNine) {
  SessionReplay replay;
  replay.step("open latin " + folderOf("latin"));
  replay.step("panel none");
  replay.step("start latin intercept");
  const auto typed = replay.step("type a");
  const int count = std::stoi(descriptionLine(typed, "list: "));
  ASSERT_GT(count, 9) << typed;
  EXPECT_EQ(pageWords(typed).size(), 9u);
  EXPECT_NE(descriptionLine(typed, "list: ").find("page 1 of " + std::to_string((count + 8) / 9) + "  "),
            std::string::npos)
      << typed;
}

// The built traditional Mongolian folder holds letters, not words, so keys
// that no word completes are read by the engine's romanisation: the page
// leads with the word whose Latin codes (imetool mvf-codes) the keys are, and
// Space commits it, while the marked text still shows each key's letter.
TEST(SessionReplayOnBuiltFolders, TraditionalMongolianKeysSpellTheWordOfTheirCodes) {
  struct Case {
    std::string keys;
    std::string word;
  };
  const Case cases[] = {
      {"monggol", "ᠮᠣᠩᠭᠣᠯ"},  // codes movgol monggol mongol mqngql ...
      {"mongol", "ᠮᠣᠩᠭᠣᠯ"},
      {"mqngql", "ᠮᠣᠩᠭᠣᠯ"},
      {"bichig", "ᠪᠢᠴᠢᠭ"},
      {"sain", "ᠰᠠᠢᠨ"},
      {"sayin", "ᠰᠠᠶᠢᠨ"},
      {"shine", "ᠱᠢᠨᠡ"},
      {"sha", "ᠱᠠ"},  // not the letter of the near miss "sh"
      {"tengger", "ᠲᠡᠩᠭᠡᠷ"},
      // o and u by the word's harmony: back beside a, front beside e.
      {"hota", "ᠬᠣᠲᠠ"},
      {"oder", "ᠥᠳᠡᠷ"},
      {"ulus", "ᠤᠯᠤᠰ"},
      {"uge", "ᠦᠭᠡ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    SessionReplay replay;
    const auto opened = replay.step("open mvf " + folderOf("mvf"));
    ASSERT_EQ(opened.find("cannot open"), std::string::npos) << opened;
    replay.step("start mvf");
    const auto typed = replay.step("type " + c.keys);
    const auto page = pageWords(typed);
    EXPECT_EQ(page.empty() ? "(no page)" : page.front(), c.word) << typed;
    const auto committed = replay.step("press space");
    EXPECT_EQ(descriptionLine("\n" + committed, "host: "), c.word + "|") << committed;
  }
  SessionReplay replay;
  replay.step("open mvf " + folderOf("mvf"));
  replay.step("start mvf");
  EXPECT_EQ(descriptionLine(replay.step("type monggol"), "marked: "), "ᠮᠣᠩᠭᠣᠯ") << "the word Space writes";
  // A letter whose code the keys are comes first, their reading after it.
  replay.step("press Escape");
  const auto typed = replay.step("type lh");
  const auto page = pageWords(typed);
  ASSERT_GE(page.size(), 2u) << typed;
  EXPECT_EQ(page[0], "ᡀ") << typed;
  EXPECT_EQ(page[1], "ᠯᠬ") << typed;
}

// Every letter of the built folder is on the first page of each of its
// Latin codes, ahead of any reading of the keys.
TEST(SessionReplayOnBuiltFolders, EveryTraditionalMongolianLetterComesUnderEachOfItsCodes) {
  std::ifstream table(std::filesystem::path(folderOf("mvf")) / "mvf_translit.tsv");
  ASSERT_TRUE(table) << "no transliteration table in the built folder";
  SessionReplay replay;
  replay.step("open mvf " + folderOf("mvf"));
  replay.step("start mvf");
  int rows = 0;
  for (std::string line; std::getline(table, line);) {
    const auto tab = line.find('\t');
    if (tab == std::string::npos) continue;
    const std::string letter = line.substr(0, tab);
    const std::string code = line.substr(tab + 1);
    SCOPED_TRACE(letter + " " + code);
    ++rows;
    const auto typed = replay.step("type " + code);
    const auto page = pageWords(typed);
    EXPECT_NE(std::find(page.begin(), page.end(), letter), page.end()) << typed;
    replay.step("press Escape");
  }
  EXPECT_GT(rows, 40);
}

// Each language's keys, pressed as its typists press them, commit the text
// its writers use: the Tibetan marks of the layout's upper levels behind
// the stack key (m), the Kazakh layout's precomposed letters in the
// lexicon's ٴ-first spelling, the traditional Mongolian reading of the keys
// before a mark and a word with the vowel separator, a Cyrillic Mongolian
// postposition the dictionary lacks.
TEST(SessionReplayOnBuiltFolders, KeysCommitTheTextOfTheirLanguage) {
  struct Case {
    std::string language;
    std::vector<std::string> lines;
    std::string host;     // the host's text after the lines, "|" the caret
    std::string offered;  // a word the page of the last "type" line holds, if any
  };
  const Case cases[] = {
      {"bo", {"press ` o m 3 Return"}, "ཨོཾ|", ""},
      {"bo", {"press - m Shift+u m 4 Return"}, "ཧཱུྃ|", ""},
      {"bo", {"press m 1 m 2 '"}, "༄༅།|", ""},
      {"bo", {"press k m '"}, "ག༎|", ""},
      {"bo", {"press m Shift+m Return"}, "དྷ|", ""},  // the stack key's own fourth level
      {"kk_arab", {"type بٸلٸم", "press space"}, "ٴبىلىم |", "ٴبىلىم"},
      {"kk_arab", {"type سٶز", "press space"}, "ٴسوز |", "ٴسوز"},
      {"mvf", {"type mongol", "press ,"}, "ᠮᠣᠩᠭᠣᠯ᠂|", "ᠮᠣᠩᠭᠣᠯ"},
      {"mvf", {"type mongol", "press Return"}, "ᠮᠣᠩᠭᠣᠯ|", "ᠮᠣᠩᠭᠣᠯ"},
      {"mvf", {"type sar", "press Shift+-", "type a", "press Return"}, "ᠰᠠᠷ᠎ᠠ|", ""},
      {"mvf", {"press Shift+; Shift+2 Shift+0 \\"}, "᠄᠒᠐᠁|", ""},
      {"mn_cyrl", {"type руу", "press space"}, "руу |", "руу"},
      {"mn_cyrl", {"type рүү", "press space"}, "рүү |", "рүү"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language + " " + c.lines.front());
    SessionReplay replay;
    const auto opened = replay.step("open " + c.language + " " + folderOf(c.language));
    ASSERT_EQ(opened.find("cannot open"), std::string::npos) << opened;
    replay.step("start " + c.language + " intercept");
    std::string last;
    for (const std::string& line : c.lines) {
      const auto shown = replay.step(line);
      if (line.starts_with("type ")) {
        const auto page = pageWords(shown);
        if (!c.offered.empty()) {
          EXPECT_NE(std::find(page.begin(), page.end(), c.offered), page.end()) << shown;
          EXPECT_EQ(descriptionLine(shown, "marked: "), c.offered) << shown;
        }
      }
      last = shown;
    }
    EXPECT_EQ(descriptionLine("\n" + last, "host: "), c.host) << last;
  }
}

// A field that reports no text (a terminal) still gets the space between
// traditional Mongolian words, from what the session wrote there; a caret
// the session did not move, or a key the application had, forgets it.
TEST(SessionReplayOnBuiltFolders, TraditionalMongolianWordsKeepTheirGapInAFieldWithoutText) {
  struct Case {
    std::vector<std::string> lines;
    std::string host;
  };
  const Case cases[] = {
      {{"type monggol", "press space", "type monggol", "press space", "type monggol", "press space"},
       "ᠮᠣᠩᠭᠣᠯ ᠮᠣᠩᠭᠣᠯ ᠮᠣᠩᠭᠣᠯ|"},
      {{"type monggol", "press , space", "type monggol", "press space"}, "ᠮᠣᠩᠭᠣᠯ᠂ ᠮᠣᠩᠭᠣᠯ|"},
      {{"type monggol", "press space", "press Return", "type monggol", "press space"}, "ᠮᠣᠩᠭᠣᠯ\\nᠮᠣᠩᠭᠣᠯ|"},
  };
  for (const bool blind : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(blind ? "no text: " : "text: ") + c.lines[1] + " " + c.lines[2]);
      SessionReplay replay;
      replay.step("open mvf " + folderOf("mvf"));
      if (blind) replay.step("blind");
      replay.step("start mvf");
      std::string last;
      for (const std::string& line : c.lines) last = replay.step(line);
      EXPECT_EQ(descriptionLine("\n" + last, "host: "), c.host) << last;
    }
  }
}

TEST(SessionReplayOnBuiltFolders, RefusesAFolderWithoutTheLexiconAndAStartInAnotherLanguage) {
  SessionReplay replay;
  EXPECT_TRUE(
      replay.step("open latin " + folderOf("mn_cyrl")).starts_with("cannot open " + folderOf("mn_cyrl")));
  EXPECT_EQ(replay.step("open klingon " + folderOf("latin")), "unknown language klingon\n");
  replay.step("open latin " + folderOf("latin"));
  EXPECT_EQ(replay.step("start mn_cyrl"), "the engine opened is for latin\n");
}

}  // namespace
}  // namespace tolv::core::testing
