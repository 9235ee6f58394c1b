#include "TolvCore/tests/Session/session_replay.h"

#include <sstream>

#include <gtest/gtest.h>

namespace tolv::core::testing {
namespace {

// The description after the last line of `script`.
std::string replayed(std::string_view script) {
  SessionReplay replay;
  std::string last;
  std::istringstream lines{std::string(script)};
  for (std::string line; std::getline(lines, line);) last = replay.step(line);
  return last;
}

TEST(SessionReplay, AnUnconfirmedWriteConfirmedAtTheNextKeyRunsItsFollowUpExactlyOnce) {
  const std::string script =
      "start latin\n"
      "write hello unconfirmed later\n";
  EXPECT_NE(replayed(script).find("follow-ups: 0 (one write unconfirmed)"), std::string::npos);
  EXPECT_NE(replayed(script + "pump\n").find("host: hello|\n"), std::string::npos);
  EXPECT_NE(replayed(script + "pump\nkey a\n").find("follow-ups: 1 "), std::string::npos);
  EXPECT_NE(replayed(script + "pump\nkey a\nkey ab\n").find("follow-ups: 1 "), std::string::npos);
  EXPECT_NE(replayed(script + "key a\n").find("follow-ups: 0 (one write unconfirmed)"), std::string::npos)
      << "a key before the host shows the text confirms nothing";
}

TEST(SessionReplay, ANestedWriteIsRefused) {
  const auto out = replayed(
      "start latin\n"
      "nested inner\n"
      "write outer accepted now\n");
  EXPECT_NE(out.find("nested write refused\nwrite went through\n"), std::string::npos) << out;
  EXPECT_NE(out.find("host: outer|\n"), std::string::npos) << out;
  EXPECT_NE(out.find("follow-ups: 1 "), std::string::npos) << out;
}

TEST(SessionReplay, AChineseCompositionEditedOutsideTheSessionIsDiscarded) {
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
  const std::string script =
      "engine sa сайн\n"
      "engine sai сайн сайхан\n"
      "busy-engine\n"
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

TEST(SessionReplay, ReportsLinesItDoesNotUnderstand) {
  EXPECT_EQ(replayed("jump 3\n"), "not understood: jump 3\n");
  EXPECT_EQ(replayed("start klingon\n"), "unknown language klingon\n");
}

}  // namespace
}  // namespace tolv::core::testing
