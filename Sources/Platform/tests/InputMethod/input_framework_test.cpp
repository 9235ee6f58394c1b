#include "Platform/InputMethod/input_framework.h"

#include <gtest/gtest.h>

namespace tolv::platform {
namespace {

// What the fake hosts answer, and whether IBus was asked.
bool fcitx5Serves = false;
bool ibusAnswers = false;
bool ibusAsked = false;

bool fakeFcitx5() { return fcitx5Serves; }
bool fakeIBus() {
  ibusAsked = true;
  return ibusAnswers;
}

TEST(InputFramework, Fcitx5ComesFirstThenAnIBusDaemonThatAnswers) {
  struct Case {
    const char* name;
    bool fcitx5;
    bool ibus;
    InputFramework expected;
    bool ibusAsked;
  };
  const Case cases[] = {
      // fcitx5 also answers on IBus's name: it wins, and IBus is not asked.
      {"both", true, true, InputFramework::fcitx5, false},
      {"fcitx5 alone", true, false, InputFramework::fcitx5, false},
      {"IBus alone", false, true, InputFramework::ibus, true},
      {"neither", false, false, InputFramework::none, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fcitx5Serves = c.fcitx5;
    ibusAnswers = c.ibus;
    ibusAsked = false;
    EXPECT_EQ(runningInputFramework(fakeFcitx5, fakeIBus), c.expected);
    EXPECT_EQ(ibusAsked, c.ibusAsked);
  }
}

}  // namespace
}  // namespace tolv::platform
