#include "TolvType/Controller/program_options.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tolv::app {
namespace {

std::string modeOf(const std::vector<std::string>& arguments) {
  const auto* mode = requestedMode(arguments);
  return mode == nullptr ? "service" : std::string(mode->option);
}

TEST(ProgramOptions, TheEarlierModeOfTheTableDecides) {
  struct Case {
    std::vector<std::string> arguments;
    std::string mode;
  };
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

TEST(ProgramOptions, UsageShowsEveryModeOnce) {
  const std::string usage = programUsage();
  EXPECT_EQ(usage.rfind("用法: TolvType [选项]\n", 0), 0u);
  std::set<std::string_view> options;
  for (const auto& mode : programModes()) {
    EXPECT_TRUE(options.insert(mode.option).second) << mode.option;
    EXPECT_NE(usage.find("  " + std::string(mode.option) + (mode.arguments.empty() ? "\n" : " ")),
              std::string::npos)
        << mode.option;
  }
  EXPECT_EQ(options.size(), 23u);
}

}  // namespace
}  // namespace tolv::app
