/*
 * Checks how command line arguments are turned into a mode, a help request and the kind of
 * application to create. requestedMode picks one entry from the table of programModes,
 * applicationFor maps that entry's option to an application, and programUsage prints the same
 * table. Help is tested apart from the modes, through asksForHelp.
 */
#include "TolvType/Controller/program_options.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TolvType/Controller/one_shot_modes.h"

namespace tolv::app {
namespace {

// requestedMode answers null when no argument names a mode; that becomes "service" here so the
// cases can compare plain strings.
std::string modeOf(const std::vector<std::string>& arguments) {
  const auto* mode = requestedMode(arguments);
  return mode == nullptr ? "service" : std::string(mode->option);
}

TEST(ProgramOptions, TheEarlierModeOfTheTableDecides) {
  struct Case {
    std::vector<std::string> arguments;
    std::string mode;
  };
  // The order of the table counts, not that of the arguments: "--doctor --query" gives --query,
  // and "--settings --version" gives --version. Words that name no mode, such as "zh", are passed
  // over.
  const Case cases[] = {
      {{}, "service"},
      {{"--query", "zh", "ni"}, "--query"},
      {{"--doctor", "--query"}, "--query"},
      {{"zh", "--settings", "--version"}, "--version"},
      {{"--stop-for-update", "/tmp/TolvType.app"}, "--stop-for-update"},
      {{"--settings"}, "--settings"},
      // Whole arguments only: a near miss or an option glued to a value is
      // no mode, and the program refuses it.
      {{"--settings=1"}, "service"},
      {{"--Version"}, "service"},
      {{"--bogus"}, "service"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    EXPECT_EQ(modeOf(c.arguments), c.mode);
  }
}

TEST(ProgramOptions, HelpComesBeforeEveryMode) {
  const std::vector<std::vector<std::string>> asking = {{"--help"}, {"-h"}, {"--doctor", "-h"}, {"zh", "--help"}};
  for (const auto& arguments : asking) EXPECT_TRUE(asksForHelp(arguments)) << arguments.front();
  // The match is exact and case sensitive, so "--helps", "-H" and a bare "h" do not ask for help.
  const std::vector<std::vector<std::string>> notAsking = {{}, {"--helps"}, {"-H"}, {"--query", "zh", "h"}};
  for (const auto& arguments : notAsking) EXPECT_FALSE(asksForHelp(arguments));
  EXPECT_NE(programUsage().find("\n  --help, -h\n"), std::string::npos);
}

TEST(ProgramOptions, TheModeThatWinsChoosesTheApplication) {
  struct Case {
    std::vector<std::string> arguments;
    ModeApplication application;
  };
  const Case cases[] = {
      {{"--install"}, ModeApplication::core},
      {{"--stop-for-update", "/tmp/TolvType.app"}, ModeApplication::core},
      {{"--settings"}, ModeApplication::widgets},
      // An installer or settings option beside a render mode changes nothing.
      {{"--render-panel", "/tmp/out", "--install"}, ModeApplication::widgets},
      {{"--render-settings", "/tmp/out", "--settings"}, ModeApplication::widgets},
      {{"--verify-voice-hud", "--activate-installed"}, ModeApplication::widgets},
      {{"--query", "zh", "ni", "--install"}, ModeApplication::none},
      {{"--doctor"}, ModeApplication::core},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    const auto* mode = requestedMode(c.arguments);
    // Stops the test here, as the next line reads through the pointer.
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(applicationFor(mode->option), c.application);
  }
  EXPECT_FALSE(isHelperMode("--render-panel"));
  EXPECT_TRUE(isHelperMode("--install"));
}

TEST(ProgramOptions, UsageShowsEveryModeOnce) {
  const std::string usage = programUsage();
  // Searching backwards from position 0 can match at the very start alone, so this tests a prefix.
  EXPECT_EQ(usage.rfind("用法: TolvType [选项]\n", 0), 0u);
  std::set<std::string_view> options;
  for (const auto& mode : programModes()) {
    // insert reports false for an option already in the set, which catches a mode listed twice.
    EXPECT_TRUE(options.insert(mode.option).second) << mode.option;
    // The character after the name is part of the search: a line break for a mode without
    // arguments, a space for one with them. An option that merely begins with the same letters
    // therefore does not match.
    EXPECT_NE(usage.find("  " + std::string(mode.option) + (mode.arguments.empty() ? "\n" : " ")),
              std::string::npos)
        << mode.option;
  }
  // Must change together with the table when a mode is added or removed.
  EXPECT_EQ(options.size(), 23u);
}

}  // namespace
}  // namespace tolv::app
