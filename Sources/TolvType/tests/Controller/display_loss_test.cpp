#include "TolvType/Controller/display_loss.h"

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

}  // namespace
}  // namespace tolv::app
