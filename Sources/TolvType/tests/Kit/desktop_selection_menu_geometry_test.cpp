/*
 * Checks where a selection menu is placed beside its anchor and how the measures it is drawn with
 * are read from JSON. The placement is a pure function of menu size, anchor, work area and gap, so
 * plain rectangles are enough. The gap comes from the shared metrics unless a test passes its own.
 */
#include "TolvType/Kit/Dropdown/desktop_selection_menu_geometry.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "TolvCore/tests/settings_fixture.h"
#include "TolvType/Kit/Dropdown/selection_menu_metrics.h"

namespace tolv::app {
namespace {

class DesktopSelectionMenuGeometryTest : public ::testing::Test {
 protected:
  // Once for the suite and before its first test, because the shared metrics are read from the
  // installed bundle.
  static void SetUpTestSuite() { core::testing::installBuildBundle(); }
};

// Qt's screen coordinates, y growing downwards. A 1440 × 875 work area; an
// anchor 200 × 24 whose lower edge lies at y = 375 has 500 points below it.
TEST_F(DesktopSelectionMenuGeometryTest, PlacesMenusBelowOrAboveTheirAnchorsInsideTheWorkArea) {
  const double g = SelectionMenuMetrics::shared().gap;
  const QRectF screen(0, 0, 1440, 875);
  struct Case {
    const char* name;
    QSizeF size;
    QRectF anchor;
    QRectF workArea;
    QRectF expected;
  };
  // Below is tried first, then above, then the result is pushed into the work area. An anchor at
  // 751 ends at 775, and 300 more passes 875, so the menu goes above. At 551 - g the menu runs
  // from 575 to exactly 875 and stays below. The menu 1000 high ends at the bottom, 875 - 1000 =
  // -125. On the left screen the right edge is x = 0, which gives -240.
  const Case cases[] = {
      {"fits below", {240, 300}, {100, 351, 200, 24}, screen, {100, 375 + g, 240, 300}},
      {"too low, above", {240, 300}, {100, 751, 200, 24}, screen, {100, 751 - g - 300, 240, 300}},
      {"reaching the bottom exactly still fits below",
       {240, 300},
       {100, 551 - g, 200, 24},
       screen,
       {100, 575, 240, 300}},
      {"above past the top is pulled down over the anchor",
       {240, 800},
       {100, 300, 200, 24},
       screen,
       {100, 0, 240, 800}},
      {"the right edge meets the work area's",
       {240, 100},
       {1300, 100, 100, 24},
       screen,
       {1200, 124 + g, 240, 100}},
      {"wider than the work area starts at its left",
       {2000, 100},
       {300, 100, 100, 24},
       screen,
       {0, 124 + g, 2000, 100}},
      {"taller than the work area ends at its bottom",
       {240, 1000},
       {100, 400, 200, 24},
       screen,
       {100, -125, 240, 1000}},
      {"left of the work area moves right", {240, 100}, {-50, 100, 100, 24}, screen, {0, 124 + g, 240, 100}},
      // A second screen to the left of the first, and one higher up.
      {"a screen at x = -1920",
       {240, 300},
       {-1800, 351, 200, 24},
       {-1920, 0, 1920, 1080},
       {-1800, 375 + g, 240, 300}},
      {"a screen at x = -1920, right edge",
       {240, 300},
       {-100, 351, 90, 24},
       {-1920, 0, 1920, 1080},
       {-240, 375 + g, 240, 300}},
      {"a screen above, too low",
       {240, 300},
       {100, -100, 200, 24},
       {0, -1080, 1920, 1080},
       {100, -100 - g - 300, 240, 300}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DesktopSelectionMenuGeometry::frame(c.size, c.anchor, c.workArea), c.expected);
  }
}

TEST_F(DesktopSelectionMenuGeometryTest, TheGapSeparatesMenuAndAnchor) {
  // Below: 10 + 20 + 7 = 37. In the next call 440 + 20 + 7 + 50 = 517 passes 500, so the menu goes
  // above at 440 - 7 - 50 = 383.
  EXPECT_EQ(DesktopSelectionMenuGeometry::frame({100, 50}, {10, 10, 40, 20}, {0, 0, 500, 500}, 7),
            QRectF(10, 37, 100, 50));
  EXPECT_EQ(DesktopSelectionMenuGeometry::frame({100, 50}, {10, 440, 40, 20}, {0, 0, 500, 500}, 7),
            QRectF(10, 383, 100, 50));
}

TEST(SelectionMenuMetrics, DecodesEveryMemberAndRefusesAMissingOrMistypedOne) {
  // Each member has a number of its own, so two members swapped in decoding would be noticed; 10.5
  // shows that fractions survive.
  const nlohmann::json document = {
      {"minimumWidth", 1},    {"rowHeight", 2},          {"padding", 3},         {"gap", 4},
      {"radius", 5},          {"rowRadius", 6},          {"labelSize", 7},       {"checkColumn", 8},
      {"horizontalInset", 9}, {"separatorHeight", 10.5}, {"unknown", "kept out"}};
  const auto metrics = SelectionMenuMetrics::decode(document.dump());
  ASSERT_TRUE(metrics) << metrics.error().reason;
  EXPECT_EQ(*metrics, (SelectionMenuMetrics{1, 2, 3, 4, 5, 6, 7, 8, 9, 10.5}));
  for (const auto& [key, value] : document.items()) {
    if (key == "unknown") continue;
    SCOPED_TRACE(key);
    auto missing = document;
    missing.erase(key);
    EXPECT_FALSE(SelectionMenuMetrics::decode(missing.dump()));
    auto text = document;
    // A number written as a string is refused and not converted.
    text[key] = "4";
    EXPECT_FALSE(SelectionMenuMetrics::decode(text.dump()));
  }
  // Valid JSON, but no object; the next line is not valid JSON at all.
  EXPECT_FALSE(SelectionMenuMetrics::decode("[1, 2]"));
  EXPECT_FALSE(SelectionMenuMetrics::decode("{"));
}

TEST_F(DesktopSelectionMenuGeometryTest, TheShippedMetricsDecode) {
  const auto& metrics = SelectionMenuMetrics::shared();
  EXPECT_EQ(metrics, *SelectionMenuMetrics::decode(
                         core::testing::buildBundleResource(SelectionMenuMetrics::resourceName)));
  EXPECT_GT(metrics.rowHeight, metrics.labelSize);
  EXPECT_GE(metrics.gap, 0);
}

}  // namespace
}  // namespace tolv::app
