/*
 * Checks FullscreenProbe::coversAScreen with window lists and screen rectangles given as plain
 * values, so no desktop is needed. A window counts when it belongs to the process asked about,
 * lies on layer 0 and matches one screen in both origin and size.
 */
#include "TolvType/Controller/fullscreen_probe.h"

#include <vector>

#include <gtest/gtest.h>

namespace tolv::app {
namespace {

using FullscreenProbe::Window;

TEST(FullscreenProbe, AWindowOfTheFrontmostApplicationMustCoverAScreenWithinTwoPoints) {
  const std::vector<QRectF> screens{{0, 0, 1920, 1080}, {1920, -200, 1280, 1024}};
  struct Case {
    const char* name;
    Window window;
    bool covers;
  };
  // Origin and size are compared separately: {2, -2, 1918, 1078} ends at y 1076, four points above
  // the screen's bottom, yet covers it.
  const Case cases[] = {
      {"the whole first screen", {42, 0, {0, 0, 1920, 1080}}, true},
      {"two points off and short", {42, 0, {2, -2, 1918, 1078}}, true},
      {"three points off", {42, 0, {3, 0, 1920, 1080}}, false},
      {"three points short", {42, 0, {0, 0, 1917, 1080}}, false},
      {"larger than the screen", {42, 0, {0, 0, 2000, 1200}}, true},
      {"the whole second screen", {42, 0, {1920, -200, 1280, 1024}}, true},
      {"another application's window", {7, 0, {0, 0, 1920, 1080}}, false},
      {"a window above the applications", {42, 1, {0, 0, 1920, 1080}}, false},
      {"an ordinary window", {42, 0, {100, 100, 800, 600}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A small window of the same application comes first, so the probe must look past it.
    const std::vector<Window> windows{{42, 0, {50, 50, 300, 200}}, c.window};
    EXPECT_EQ(FullscreenProbe::coversAScreen(42, windows, screens), c.covers);
  }
  // Without screens there is nothing to cover, however large the window.
  EXPECT_FALSE(FullscreenProbe::coversAScreen(42, std::vector<Window>{{42, 0, {0, 0, 1920, 1080}}}, {}));
}

}  // namespace
}  // namespace tolv::app
