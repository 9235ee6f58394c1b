// Chinese typed as a pinyin user types it, through the input session on the
// engine of the Chinese folder the build makes (and the Cyrillic Mongolian
// one where a field's behaviour is shared): full-width punctuation, marks
// typed while composing, emoji placement, the keypad layout, and what a
// composition leaves behind when the field turns secure or the caret moves.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TolvCore/Session/unicode_scalars.h"
#include "TolvCore/tests/Session/session_replay.h"

namespace tolv::core::testing {
namespace {

std::string folderOf(const std::string& code) {
  return (std::filesystem::path(TOLV_TEST_LANGDATA) / code).string();
}

bool isHanText(const std::string& text) {
  const auto scalars = toScalars(text);
  return !scalars.empty() &&
         std::all_of(scalars.begin(), scalars.end(), [](char32_t c) { return c >= 0x4E00 && c <= 0x9FFF; });
}

class ChineseTypingOnBuiltFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(std::filesystem::path(folderOf("zh")) / "zh.imlx"))
      GTEST_SKIP() << "the zh folder was not built";
  }

  // A replay typing on the engine of `language`.
  static std::unique_ptr<SessionReplay> opened(const std::string& language) {
    auto replay = std::make_unique<SessionReplay>();
    const auto out = replay->step("open " + language + " " + folderOf(language));
    EXPECT_EQ(out.find("cannot open"), std::string::npos) << out;
    return replay;
  }
};

TEST_F(ChineseTypingOnBuiltFolder, PunctuationKeysTypeFullWidthMarksWithChinesePunctuationOn) {
  struct Case {
    std::string key;
    std::string on;   // what the host shows after 你好 and the key, pairs completed
    std::string off;  // the same with Chinese punctuation off
  };
  const Case cases[] = {
      {",", "你好，|", "你好,|"},          {".", "你好。|", "你好.|"},
      {"Shift+/", "你好？|", "你好?|"},    {"Shift+1", "你好！|", "你好!|"},
      {"Shift+;", "你好：|", "你好:|"},    {";", "你好；|", "你好;|"},
      {"Shift+,", "你好《|》", "你好<|"},  {"Shift+.", "你好》|", "你好>|"},
      {"[", "你好【|】", "你好[|]"},       {"]", "你好】|", "你好]|"},
      {"Shift+9", "你好（|）", "你好(|)"}, {"Shift+0", "你好）|", "你好)|"},
      {"\\", "你好、|", "你好\\|"},        {"Shift+6", "你好……|", "你好^|"},
      {"Shift+-", "你好——|", "你好_|"},    {"Shift+4", "你好￥|", "你好$|"},
      {"Shift+'", "你好“|”", "你好\"|\""}, {"/", "你好、|", "你好/|"},
  };
  for (const bool chinese : {true, false}) {
    const auto replay = opened("zh");
    replay->changeSettings([&](SessionSettings& settings) { settings.zhPunctChinese = chinese; });
    for (const Case& c : cases) {
      SCOPED_TRACE(c.key + (chinese ? " with Chinese punctuation" : " with ASCII punctuation"));
      replay->step("host 你好");
      replay->step("start zh");
      const auto out = replay->step("press " + c.key);
      EXPECT_EQ(descriptionLine(out, "host: "), chinese ? c.on : c.off) << out;
    }
  }
}

TEST_F(ChineseTypingOnBuiltFolder, FullWidthPairsCloseAndStepOverAndDigitMarksTurnAscii) {
  struct Case {
    std::string before;
    std::string keys;
    std::string host;
  };
  const Case cases[] = {
      {"", "Shift+9 Shift+0", "（）|"},
      {"", "Shift+, Shift+.", "《》|"},
      {"", "[ ]", "【】|"},
      {"", "Shift+' Shift+'", "“”|"},
      {"", "Shift+9 BackSpace", "|"},
      // A Chinese mark between digits is the ASCII one of times, decimals and thousands.
      {"", "3 . 1", "3.1|"},
      {"", "1 , 0 0 0", "1,000|"},
      {"", "1 2 Shift+; 3 0", "12:30|"},
      {"好", ". 1", "好。1|"},
  };
  const auto replay = opened("zh");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before + " " + c.keys);
    replay->step("host " + c.before);
    replay->step("start zh");
    const auto out = replay->step("press " + c.keys);
    EXPECT_EQ(descriptionLine(out, "host: "), c.host) << out;
  }
}

TEST_F(ChineseTypingOnBuiltFolder, AMarkTypedWhileComposingCommitsTheHighlightedCandidateFirst) {
  struct Case {
    std::string keys;      // pressed after the pinyin
    std::string mark;      // what follows the converted words
    bool secondHighlight;  // the highlight was moved one to the right first
  };
  const Case cases[] = {
      {"Shift+/", "？", false},
      {"Shift+1", "！", false},
      {";", "；", false},
      {"Shift+;", "：", false},
      {"\\", "、", false},
      {"Shift+9", "（", false},
      // Page keys on the first page, where they have no page to turn to.
      {",", "，", false},
      {"-", "-", false},
      {"Right Shift+/", "？", true},
  };
  for (const std::string pinyin : {"nihao", "zhongguo"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(pinyin + " " + c.keys);
      const auto replay = opened("zh");
      replay->step("start zh");
      const auto typed = replay->step("type " + pinyin);
      const auto page = pageWords(typed);
      ASSERT_GE(page.size(), 2u) << typed;
      ASSERT_TRUE(isHanText(page[0])) << typed;
      const auto out = replay->step("press " + c.keys);
      EXPECT_EQ(out.find("went to the application"), std::string::npos) << out;
      EXPECT_EQ(descriptionLine(out, "marked: "), "") << out;
      const std::string host = descriptionLine(out, "host: ");
      const std::string converted = host.substr(0, host.find(c.mark));
      if (c.secondHighlight) {
        // A word for the leading keys goes on with the highlight of the rest.
        EXPECT_TRUE(converted.starts_with(page[1])) << out;
        EXPECT_TRUE(isHanText(converted)) << out;
      } else {
        EXPECT_EQ(converted, page[0]) << out;
      }
      EXPECT_TRUE(host.starts_with(converted + c.mark)) << out;
    }
  }
}

TEST_F(ChineseTypingOnBuiltFolder, APageKeyStillTurnsAPageThereIs) {
  const auto replay = opened("zh");
  replay->step("start zh");
  const auto first = pageWords(replay->step("type shi"));
  const auto next = replay->step("press =");
  EXPECT_EQ(descriptionLine(next, "marked: "), "shi") << next;
  EXPECT_NE(pageWords(next), first) << next;
  const auto back = replay->step("press -");
  EXPECT_EQ(pageWords(back), first) << back;
  EXPECT_EQ(descriptionLine(replay->step("press ,"), "host: "), first[0] + "，|");
}

TEST_F(ChineseTypingOnBuiltFolder, EmojiNeverTakeTheFirstThreeRowsOfAChinesePage) {
  const std::string syllables[] = {"shi", "zhongguo", "haha", "xiao", "ai", "hao", "xie", "zan", "hua"};
  const auto replay = opened("zh");
  int emojiShown = 0;
  for (const std::string& keys : syllables) {
    SCOPED_TRACE(keys);
    replay->step("start zh");
    const auto out = replay->step("type " + keys);
    const auto& candidates = replay->session().candidates();
    ASSERT_GE(candidates.size(), 3u) << out;
    for (std::size_t row = 0; row < 3; ++row) {
      EXPECT_NE(candidates[row].origin.kind(), CandidateOrigin::Kind::emoji)
          << "row " << row + 1 << " is " << candidates[row].word << "\n"
          << out;
    }
    emojiShown +=
        static_cast<int>(std::count_if(candidates.begin(), candidates.end(), [](const Candidate& c) {
          return c.origin.kind() == CandidateOrigin::Kind::emoji;
        }));
    // The digit of a word row writes that word (all the keys' or the leading ones').
    const std::string second = candidates[1].word;
    std::string shown = descriptionLine(replay->step("press 2"), "host: ");
    std::erase_if(shown, [](char c) { return c == '[' || c == ']'; });
    EXPECT_TRUE(shown.starts_with(second)) << shown;
    replay->step("host");
  }
  EXPECT_GT(emojiShown, 0) << "emoji are still offered, further down";
}

TEST_F(ChineseTypingOnBuiltFolder, AFieldTurningSecureOrANewStartEndsTheCompositionUnmarked) {
  struct Case {
    std::string language;
    std::string typed;  // the line that leaves a composition marked
    std::string then;
  };
  const Case cases[] = {
      {"mn_cyrl", "type са", "secure on"},
      {"mn_cyrl", "type са", "start mn_cyrl"},
      {"zh", "type nihao", "secure on"},
      {"zh", "type nihao", "start zh"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language + ": " + c.typed + ", " + c.then);
    const auto replay = opened(c.language);
    replay->step("host пароль");
    replay->step("start " + c.language);
    std::string out = replay->step(c.typed);
    ASSERT_NE(descriptionLine(out, "marked: "), "") << out;
    out = replay->step(c.then);
    EXPECT_EQ(descriptionLine(out, "host: "), "пароль|") << out;
    EXPECT_EQ(descriptionLine(out, "marked: "), "") << out;
    if (c.then == "secure on") {
      // In the password field every key is the application's.
      out = replay->step("press a");
      EXPECT_TRUE(out.starts_with("a went to the application\n")) << out;
      EXPECT_EQ(descriptionLine(out, "marked: "), "") << out;
    }
  }
}

TEST_F(ChineseTypingOnBuiltFolder, ACompositionLeftBehindByTheCaretIsUnmarkedAsInOtherLanguages) {
  struct Case {
    std::string start;
    std::string keys;
  };
  const Case cases[] = {
      {"zh", "press g h"},
      {"zh", "type nihao"},
      {"mn_cyrl", "type са"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start + ": " + c.keys);
    const auto replay = opened(c.start);
    replay->step("host 佛");
    replay->step("start " + c.start);
    ASSERT_NE(descriptionLine(replay->step(c.keys), "marked: "), "");
    replay->step("caret 0");
    const auto out = replay->step("press Escape");
    EXPECT_EQ(out.find("went to the application"), std::string::npos) << out;
    EXPECT_EQ(descriptionLine(out, "host: "), "|佛") << out;
    EXPECT_EQ(descriptionLine(out, "marked: "), "") << out;
  }
}

TEST_F(ChineseTypingOnBuiltFolder, OnTheKeypadLayoutEveryDigitFromTwoToNineComposes) {
  struct Case {
    std::string keys;
    std::string host;
  };
  const Case cases[] = {
      {"type 96636\npress space", "我们|"},
      {"press KP_9 KP_6 KP_6 KP_3 KP_6 space", "我们|"},
      // The digit 1 still takes the first row.
      {"type 96636\npress 1", "我们|"},
      // An arrow moves to the second row, which Space takes (all the keys, or the leading ones).
      {"type 96636\npress Right space", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const auto replay = opened("zh");
    replay->step("start zh t9");
    const auto newline = c.keys.find('\n');
    if (newline != std::string::npos) {
      const auto typed = replay->step(c.keys.substr(0, newline));
      EXPECT_NE(descriptionLine(typed, "marked: "), "") << "the digits compose: " << typed;
    }
    const auto out = replay->steps(newline == std::string::npos ? c.keys : c.keys.substr(newline + 1));
    const std::string host = descriptionLine(out, "host: ");
    if (c.host.empty()) {
      EXPECT_TRUE(isHanText(host.substr(0, host.find_first_of("[|")))) << out;
    } else {
      EXPECT_EQ(host, c.host) << out;
    }
  }
}

TEST_F(ChineseTypingOnBuiltFolder, ACalculationStartsAfterTheLastSpace) {
  struct Case {
    std::string host;
    std::string keys;
    std::string offered;
  };
  // The space after the earlier text is the application's, typed before the new sum.
  const Case cases[] = {
      {"7/2=", "5 Shift+5", "0.05"},
      {"7/2=3.5", "5 Shift+5", "0.05"},
      {"1+1", "3 Shift+8 4", "12"},
  };
  const auto replay = opened("zh");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host + " " + c.keys);
    replay->step("host " + c.host);
    replay->step("start zh");
    const auto out = replay->step("press space " + c.keys);
    EXPECT_EQ(pageWords(out), std::vector<std::string>{c.offered}) << out;
  }
}

}  // namespace
}  // namespace tolv::core::testing
