/*
 * Checks the placement functions of StatusBarGeometry with plain numbers, without creating a
 * window. They take screens, a pointer position or a bar rectangle and return a point or a
 * rectangle, in coordinates where y grows downwards, so a bottom edge is the larger number. The
 * tests go from choosing an origin, through choosing a screen, to snapping and clamping inside an
 * area.
 */
#include "TolvType/StatusBar/status_bar_geometry.h"

#include <vector>

#include <gtest/gtest.h>

namespace tolv::app {
namespace {

using Screen = StatusBarGeometry::Screen;

// A main screen with a menu bar and a dock, and a smaller one to its right.
const std::vector<Screen> kTwoScreens{{{0, 0, 1920, 1080}, {0, 25, 1920, 985}},
                                      {{1920, 0, 1280, 800}, {1920, 0, 1280, 800}}};
const QSizeF kBar(60, 34);

TEST(StatusBarGeometry, FirstShowingSits16PointsInFromTheBottomRightOfTheScreenUnderThePointer) {
  struct Case {
    const char* name;
    std::vector<Screen> screens;
    QPointF mouse;
    QPointF expected;
  };
  // The visible frame counts, not the full screen: on the main screen y is 1010 - 34 - 16 = 960,
  // where 1010 is the top 25 plus the height 985.
  const Case cases[] = {
      {"pointer on the second screen", kTwoScreens, {2500, 300}, {1920 + 1280 - 60 - 16, 800 - 34 - 16}},
      {"pointer on the main screen", kTwoScreens, {100, 100}, {1920 - 60 - 16, 1010 - 34 - 16}},
      {"pointer on no screen takes the first", kTwoScreens, {-500, -500}, {1920 - 60 - 16, 1010 - 34 - 16}},
      {"no screens at all", {}, {0, 0}, {1280 - 60 - 16, 800 - 34 - 16}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StatusBarGeometry::resolvedOrigin(kBar, std::nullopt, c.screens, c.mouse), c.expected);
  }
}

TEST(StatusBarGeometry, ASavedOriginIsKeptInsideTheFirstScreenItTouches) {
  // The pointer is on the main screen, so a result on the second one can only come from the saved
  // origin.
  const QPointF mouse(100, 100);
  EXPECT_EQ(StatusBarGeometry::resolvedOrigin(kBar, QPointF(2000, 200), kTwoScreens, mouse),
            QPointF(2000, 200));
  // Partly off the second screen's right edge: pulled back inside.
  EXPECT_EQ(StatusBarGeometry::resolvedOrigin(kBar, QPointF(3180, 780), kTwoScreens, mouse),
            QPointF(3200 - 60, 800 - 34));
  // Where a screen used to be: the default corner of the screen under the pointer.
  EXPECT_EQ(StatusBarGeometry::resolvedOrigin(kBar, QPointF(5000, 200), kTwoScreens, mouse),
            QPointF(1920 - 60 - 16, 1010 - 34 - 16));
}

TEST(StatusBarGeometry, TheWorkAreaIsTheScreenOverlappedMost) {
  const QPointF mouse(2500, 300);
  // The bar spans x 1900 to 1960: 20 points on the first screen, 40 on the second.
  EXPECT_EQ(StatusBarGeometry::workArea(QRectF(1900, 100, 60, 34), kTwoScreens, mouse),
            kTwoScreens[1].visibleFrame);
  // From 1890 to 1950 each screen gets 30 points. The pointer is on the second screen, so it does
  // not settle the tie.
  EXPECT_EQ(StatusBarGeometry::workArea(QRectF(1890, 100, 60, 34), kTwoScreens, mouse),
            kTwoScreens[0].visibleFrame)
      << "equal overlaps: the earlier screen";
  EXPECT_EQ(StatusBarGeometry::workArea(QRectF(9000, 100, 60, 34), kTwoScreens, mouse),
            kTwoScreens[1].visibleFrame)
      << "on no screen: the one under the pointer";
  EXPECT_EQ(StatusBarGeometry::workArea(QRectF(0, 0, 60, 34), {}, mouse), StatusBarGeometry::kFallbackArea);
}

TEST(StatusBarGeometry, ADropWithin24PointsOfAnEdgeSnapsToIt) {
  const QRectF area(0, 25, 1920, 985);  // bottom 1010
  struct Case {
    const char* name;
    QPointF dropped;
    QPointF expected;
  };
  // The limit is inclusive: a left edge at 1836 leaves 24 points and moves to 1860, one at 1835
  // stays. The axes are handled separately, and a position past an edge comes back to it.
  const Case cases[] = {
      {"20 from the left edge", {20, 400}, {0, 400}},
      {"30 from the left edge", {30, 400}, {30, 400}},
      {"24 from the right edge", {1920 - 60 - 24, 400}, {1920 - 60, 400}},
      {"25 from the right edge", {1920 - 60 - 25, 400}, {1920 - 60 - 25, 400}},
      {"20 above the bottom", {500, 1010 - 34 - 20}, {500, 1010 - 34}},
      {"10 below the top", {500, 35}, {500, 25}},
      {"half off the left edge, near the top", {-30, 30}, {0, 25}},
      {"below the bottom", {500, 1200}, {500, 1010 - 34}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StatusBarGeometry::snappedFrame(QRectF(c.dropped, kBar), area), QRectF(c.expected, kBar));
  }
}

TEST(StatusBarGeometry, ABarLargerThanTheAreaSitsAtItsLeftAndBottomEdges) {
  const QRectF area(100, 100, 50, 20);
  // The bar is 60 by 34 in an area of 50 by 20. Keeping its bottom at 120 puts its top at 86,
  // above the area.
  EXPECT_EQ(StatusBarGeometry::clamped(QPointF(300, 0), kBar, area), QPointF(100, 120 - 34));
  EXPECT_EQ(StatusBarGeometry::clamped(QPointF(0, 300), QSizeF(10, 10), area), QPointF(100, 110));
}

}  // namespace
}  // namespace tolv::app
