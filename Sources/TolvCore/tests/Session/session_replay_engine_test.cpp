// Session scripts replayed on the real engine of the language folders the
// build makes: typing a word letter by letter shows the engine's pages.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TolvCore/tests/Session/session_replay.h"

namespace tolv::core::testing {
namespace {

// The rest of the line of a replay's description that starts with `label`
// (any line but the first, the host's).
std::string lineOf(const std::string& description, const std::string& label) {
  const auto at = description.find("\n" + label);
  if (at == std::string::npos) return "(no " + label + "line)";
  const auto from = at + 1 + label.size();
  return description.substr(from, description.find('\n', from) - from);
}

std::vector<std::string> pageOf(const std::string& description) {
  const std::string line = lineOf(description, "page: ");
  std::vector<std::string> words;
  for (std::size_t from = 0; !line.empty() && from <= line.size();) {
    const auto bar = std::min(line.find(" | ", from), line.size());
    words.push_back(line.substr(from, bar - from));
    from = bar + 3;
  }
  return words;
}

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
      EXPECT_EQ(lineOf(last, "marked: "), c.marksKeys ? keys : "");
      // The engine also offers near misses, but its best guess goes on from the keys.
      const auto page = pageOf(last);
      ASSERT_FALSE(page.empty());
      EXPECT_TRUE(page.front().starts_with(keys));
    }
    const auto page = pageOf(last);
    EXPECT_NE(std::find(page.begin(), page.end(), c.known), page.end()) << last;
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
