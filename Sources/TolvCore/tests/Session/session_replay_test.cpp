/*
 * Runs short scripts through a replay and looks for expected pieces of the description that
 * follows the last line. Candidate words, where a test needs them, come from "engine" lines, so no
 * language folder is opened. Most tests keep a common script and append different lines to it;
 * since the whole text is replayed from the start for each check, no check depends on what an
 * earlier one did.
 */
#include "TolvCore/tests/Session/session_replay.h"

#include <sstream>

#include <gtest/gtest.h>

namespace tolv::core::testing {
namespace {

// The description after the last line of `script`.
std::string replayed(std::string_view script) {
  // A new replay for every call, so follow-up and dropped counts start again from zero.
  SessionReplay replay;
  std::string last;
  std::istringstream lines{std::string(script)};
  // Descriptions before the last are overwritten, so a refusal in the middle of a script shows up
  // only through its effect on the final state.
  for (std::string line; std::getline(lines, line);) last = replay.step(line);
  return last;
}

TEST(SessionReplay, AnUnconfirmedWriteConfirmedAtTheNextKeyRunsItsFollowUpExactlyOnce) {
  const std::string script =
      "start latin\n"
      "write hello unconfirmed later\n";
  // "later" holds the text back until a pump, so the write is still pending here. After the pump
  // the host shows "hello", and the next key confirms it and runs the follow-up. A second key
  // finds nothing pending, so the count stays 1.
  EXPECT_NE(replayed(script).find("follow-ups: 0 (one write unconfirmed)"), std::string::npos);
  EXPECT_NE(replayed(script + "pump\n").find("host: hello|\n"), std::string::npos);
  EXPECT_NE(replayed(script + "pump\nkey a\n").find("follow-ups: 1 "), std::string::npos);
  EXPECT_NE(replayed(script + "pump\nkey a\nkey ab\n").find("follow-ups: 1 "), std::string::npos);
  EXPECT_NE(replayed(script + "key a\n").find("follow-ups: 0 (one write unconfirmed)"), std::string::npos)
      << "a key before the host shows the text confirms nothing";
}

TEST(SessionReplay, ANestedWriteIsRefused) {
  // The nested line must come before the write, since it takes effect inside the next one.
  const auto out = replayed(
      "start latin\n"
      "nested inner\n"
      "write outer accepted now\n");
  EXPECT_NE(out.find("nested write refused\nwrite went through\n"), std::string::npos) << out;
  EXPECT_NE(out.find("host: outer|\n"), std::string::npos) << out;
  EXPECT_NE(out.find("follow-ups: 1 "), std::string::npos) << out;
}

TEST(SessionReplay, AChineseCompositionEditedOutsideTheSessionIsDiscarded) {
  // Offset 7 lies just after "before ", so the composition sits between the two words. The later
  // edit at 0 shifts it by one, which is how the next key notices a change from outside.
  const std::string script =
      "host before after\n"
      "caret 7\n"
      "start zh\n"
      "key ni\n"
      "key nih\n";
  EXPECT_NE(replayed(script).find("host: before [nih]|after\n"), std::string::npos);
  const auto out = replayed(script + "edit 0 x\nkey niha\n");
  EXPECT_NE(out.find("composition edited outside the session: discarded\n"), std::string::npos) << out;
  // The next keys start a composition of their own where the host's marked text is.
  EXPECT_NE(out.find("host: xbefore [niha]|after\n"), std::string::npos) << out;
}

TEST(SessionReplay, ALateQueryResultIsDroppedAndCounted) {
  // Both queries go off the main thread and are held, so "sai" is composing before "sa" is
  // answered. The first run and pump bring the answer for "sa", which is dropped and leaves the
  // page empty; the second pair brings the answer for "sai".
  const std::string script =
      "engine sa сайн\n"
      "engine sai сайн сайхан\n"
      "busy-engine\n"
      "hold\n"
      "start mn_cyrl\n"
      "key sa\n"
      "key sai\n";
  const auto late = replayed(script + "run\npump\n");
  EXPECT_NE(late.find("page: \n"), std::string::npos) << late;
  EXPECT_NE(late.find("dropped: 1"), std::string::npos) << late;
  const auto current = replayed(script + "run\npump\nrun\npump\n");
  // The engine's words lead; emoji suggestions may follow them.
  EXPECT_NE(current.find("page: сайн | сайхан"), std::string::npos) << current;
  EXPECT_NE(current.find("queries off the main thread: 2  dropped: 1"), std::string::npos) << current;
}

TEST(SessionReplay, TwentyCandidatesPageByNineWithoutAWindow) {
  std::string words;
  for (int i = 1; i <= 20; ++i) words += (i < 10 ? " w0" : " w") + std::to_string(i);
  const std::string script = "engine abc" + words +
                             "\n"
                             "panel none\n"
                             "start latin intercept\n"
                             "type abc\n";
  struct Case {
    std::string keys;
    std::string page;
    std::string list;
  };
  // Twenty words make pages of 9, 9 and 2, starting at w01, w10 and w19. Turning a page highlights
  // its first word, and a turn past either end changes nothing.
  const Case cases[] = {
      {"", "w01 | w02 | w03 | w04 | w05 | w06 | w07 | w08 | w09", "page 1 of 3  highlight w01"},
      {"press PageDown\n", "w10 | w11 | w12 | w13 | w14 | w15 | w16 | w17 | w18",
       "page 2 of 3  highlight w10"},
      {"press PageDown PageDown\n", "w19 | w20", "page 3 of 3  highlight w19"},
      {"press PageDown PageDown PageDown\n", "w19 | w20", "page 3 of 3  highlight w19"},
      {"press PageDown PageDown PageUp\n", "w10 | w11 | w12 | w13 | w14 | w15 | w16 | w17 | w18",
       "page 2 of 3  highlight w10"},
      {"press PageUp\n", "w01 | w02 | w03 | w04 | w05 | w06 | w07 | w08 | w09", "page 1 of 3  highlight w01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const auto out = replayed(script + c.keys);
    // The line break after the page makes an extra word fail the check.
    EXPECT_NE(out.find("page: " + c.page + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("list: 20 candidates  " + c.list + "  "), std::string::npos) << out;
  }
  // The digit counts on the page shown.
  EXPECT_NE(replayed(script + "press PageDown PageDown 2\n").find("host: w20 |\n"), std::string::npos);
}

TEST(SessionReplay, KeysTheSessionPassesOnDoWhatTheApplicationDoes) {
  const std::string script =
      "host abc\n"
      "start mn_cyrl\n";
  struct Case {
    std::string keys;
    std::string host;
  };
  // The caret starts at offset 3. Two Lefts bring it to 1, so BackSpace removes "a"; Home then
  // Delete removes the same letter from the other side.
  const Case cases[] = {
      {"press Left", "ab|c"},
      {"press Left Left BackSpace", "|bc"},
      {"press Home Delete", "|bc"},
      {"press Left Return", "ab\\n|c"},
      {"press space", "abc |"},
      {"type Сай", "abc[Сай]|"},
      {"type Сай\npress Escape", "abc|"},
      {"type Сай\npress End", "abc Сай|"},  // spaced from the Latin before it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const auto out = replayed(script + c.keys + "\n");
    EXPECT_NE(out.find("host: " + c.host + "\n"), std::string::npos) << out;
  }
  // A refusal is the whole answer, with no host description after it, so it is compared in full.
  EXPECT_EQ(replayed(script + "press Hyper\n"), "unknown key Hyper\n");
  EXPECT_EQ(replayed(script + "type ☃\n"), "the mn_cyrl layout cannot type ☃\n");
}

TEST(SessionReplay, ReportsLinesItDoesNotUnderstand) {
  EXPECT_EQ(replayed("jump 3\n"), "not understood: jump 3\n");
  EXPECT_EQ(replayed("start klingon\n"), "unknown language klingon\n");
}

TEST(SessionReplay, RefusesACaretOrAnEditOutsideTheHostsText) {
  const std::string script =
      "host ab\n"
      "start mn_cyrl\n";
  // Offsets run from 0 to 2 for "ab", and 2 itself is valid: it is the place after the last
  // letter.
  EXPECT_EQ(replayed(script + "caret 9\n"),
            "offset 9 lies outside the host's text, which ends at offset 2\n");
  EXPECT_EQ(replayed(script + "edit 3 x\n"),
            "offset 3 lies outside the host's text, which ends at offset 2\n");
  // Refused, the caret stays where it was, and the keys after it act there.
  EXPECT_NE(replayed(script + "caret 9\npress Left\n").find("host: a|b\n"), std::string::npos);
  EXPECT_NE(replayed(script + "caret 2\npress Left\n").find("host: a|b\n"), std::string::npos);
  EXPECT_NE(replayed(script + "edit 2 x\n").find("host: abx|\n"), std::string::npos);
}

}  // namespace
}  // namespace tolv::core::testing
