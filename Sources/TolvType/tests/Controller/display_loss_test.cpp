#include "TolvType/Controller/display_loss.h"

#include <cstdio>
#include <cstdlib>

#include <QtGlobal>

#include <gtest/gtest.h>

namespace tolv::app {
namespace {

TEST(DisplayLoss, KnowsQtsWordsForADisplayThatWentAway) {
  struct Case {
    const char* message;
    bool lost;
  };
  const Case cases[] = {
      {"The X11 connection broke (error 1). Did the X11 server die?", true},
      {"The X11 connection broke: I/O error (code 1)", true},
      {"The Wayland connection broke. Did the Wayland compositor die?", true},
      {"The Wayland connection experienced a fatal error: Protocol error", true},
      {"This plugin does not support setting window opacity", false},
      {"QXcbConnection: XCB error: 3 (BadWindow)", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(isDisplayLossMessage(c.message), c.lost);
  }
}

// The action would touch what the program's end destroys: after its scope, a
// loss (as a static object's end closes a connection to a display that went
// first) ends the process without it.
TEST(DisplayLossDeathTest, EndsWithStatusZeroRunningTheActionOnlyWhileItsScopeLives) {
  EXPECT_EXIT(
      {
        const auto scope = endCleanlyOnDisplayLoss([] { std::fputs("saved\n", stderr); });
        qWarning("The X11 connection broke (error 1). Did the X11 server die?");
        std::exit(3);
      },
      ::testing::ExitedWithCode(0), "saved");
  EXPECT_EXIT(
      {
        { const auto scope = endCleanlyOnDisplayLoss([] { std::abort(); }); }
        qWarning("The X11 connection broke (error 1). Did the X11 server die?");
        std::exit(3);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tolv::app
