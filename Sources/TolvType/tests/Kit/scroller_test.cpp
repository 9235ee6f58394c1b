/*
 * Checks the thin scroller at three levels: the pure geometry that yields the rectangles to fill,
 * the widget that paints them, and the chrome that puts the widget into an enclosing scroll area.
 * The swap is queued rather than done at once, so the chrome tests hold a manual queue and decide
 * when its turn comes. That lets them look at the area before the swap, after it, and when the
 * chrome is gone before its turn.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "Platform/Scheduling/manual_scheduler.h"
#include "TolvType/Kit/kit_queue.h"
#include "TolvType/Kit/scroller_geometry.h"
#include "TolvType/Kit/we_scroll_chrome.h"
#include "TolvType/Kit/we_text_scroller.h"

namespace tolv::app {
namespace {

TEST(ScrollerGeometry, DrawsOnlyWhileThereIsSomethingToScroll) {
  struct Case {
    const char* name;
    // The initialisers below give the rectangle, minimum, maximum, page step, value and whether
    // the scroller is enabled.
    ScrollerState state;
    std::vector<ScrollerFill> fills;
  };
  // The knob takes page / (range + page) of the length. Horizontally that is 200 * 100 / 400 = 50,
  // drawn as 48 after the inset of 1 at each end. In the vertical case scrolled to the end the
  // knob of 50 starts at 50, so it is drawn from 51. Disabled scrollers keep the slot and only
  // fade the knob.
  const Case cases[] = {
      {"content fits", {QRectF(0, 0, 14, 100), 0, 0, 100, 0, true}, {}},
      // Half the content visible, scrolled to the top: the slot, then a knob
      // half as long, both inset 4 across and 1 along.
      {"vertical, half visible",
       {QRectF(0, 0, 14, 100), 0, 100, 100, 0, true},
       {{QRectF(4, 1, 6, 98), 0.08}, {QRectF(4, 1, 6, 48), 0.55}}},
      {"vertical, at the end",
       {QRectF(0, 0, 14, 100), 0, 100, 100, 100, true},
       {{QRectF(4, 1, 6, 98), 0.08}, {QRectF(4, 51, 6, 48), 0.55}}},
      {"horizontal, disabled",
       {QRectF(0, 0, 200, 14), 0, 300, 100, 0, false},
       {{QRectF(1, 4, 198, 6), 0.08}, {QRectF(1, 4, 48, 6), 0.25}}},
      // Eight points across leave nothing after the inset: no knob.
      {"too narrow for a knob", {QRectF(0, 0, 8, 100), 0, 100, 100, 0, true}, {{QRectF(4, 1, 0, 98), 0.08}}},
      // A long document keeps a knob of the least length.
      {"long content",
       {QRectF(0, 0, 14, 100), 0, 100000, 100, 0, true},
       {{QRectF(4, 1, 6, 98), 0.08}, {QRectF(4, 1, 6, kMinimumKnobLength - 2), 0.55}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto fills = scrollerFills(c.state);
    // Must be fatal, because the loop indexes the expected fills by the actual count.
    ASSERT_EQ(fills.size(), c.fills.size());
    for (std::size_t i = 0; i < fills.size(); ++i) {
      EXPECT_EQ(fills[i].rect, c.fills[i].rect) << i;
      EXPECT_DOUBLE_EQ(fills[i].alpha, c.fills[i].alpha) << i;
    }
  }
}

TEST(ScrollerGeometry, KnobPositionAndValueAreInverse) {
  const ScrollerState state{QRectF(0, 0, 14, 100), 0, 100, 100, 0, true};
  // The knob is 50 long and travels 50 points over the range of 100.
  EXPECT_EQ(valueForKnobStart(state, 25), 50);
  // Starts outside the travel of 0 to 50 are held at its ends, as when a drag leaves the track.
  EXPECT_EQ(valueForKnobStart(state, -10), 0);
  EXPECT_EQ(valueForKnobStart(state, 80), 100);
}

TEST(WeTextScroller, PaintsNothingWhenEverythingIsVisible) {
  WeTextScroller scroller(Qt::Vertical);
  scroller.resize(14, 100);
  // An empty range means all content is visible; even the slot must then stay away, so every pixel
  // is tested.
  scroller.setRange(0, 0);
  QImage image(scroller.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  scroller.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ASSERT_EQ(qAlpha(image.pixel(x, y)), 0) << x << "," << y;

  scroller.setRange(0, 100);
  // With range and page both 100 the knob covers the upper half, about 1 to 49. y = 20 therefore
  // meets the knob and y = 80 the bare slot.
  scroller.setPageStep(100);
  image.fill(Qt::transparent);
  scroller.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  // The knob's middle is far denser than the slot below it.
  EXPECT_GT(qAlpha(image.pixel(7, 20)), qAlpha(image.pixel(7, 80)));
  EXPECT_GT(qAlpha(image.pixel(7, 80)), 0);
}

class ScrollChromeTest : public ::testing::Test {
 protected:
  platform::ManualScheduler queue;
  ScopedKitQueue scope{queue};
};

TEST_F(ScrollChromeTest, SwapsTheScrollersOfTheEnclosingAreaOnALaterTurn) {
  QScrollArea area;
  area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  layout->addWidget(new QLabel("row"));
  area.setWidget(content);
  // Kept to prove the horizontal bar is left in place. The old vertical bar is not kept, since Qt
  // deletes a scroll bar when another replaces it.
  QScrollBar* original = area.horizontalScrollBar();
  weScrollChrome(content);

  // Before the queue's turn the area must still have its ordinary bar.
  EXPECT_EQ(dynamic_cast<WeTextScroller*>(area.verticalScrollBar()), nullptr);
  queue.runPending();
  auto* vertical = dynamic_cast<WeTextScroller*>(area.verticalScrollBar());
  ASSERT_NE(vertical, nullptr);
  // A scroll area without a horizontal scroller gets none.
  EXPECT_EQ(area.horizontalScrollBar(), original);

  // Later updates keep the scroller already there.
  area.resize(200, 100);
  area.show();
  queue.runPending();
  // The same pointer shows that showing and resizing did not install a second scroller.
  EXPECT_EQ(area.verticalScrollBar(), vertical);
}

TEST_F(ScrollChromeTest, DoesNothingOutsideAScrollArea) {
  QWidget window;
  auto* content = new QWidget(&window);
  auto* chrome = weScrollChrome(content);
  queue.runPending();
  // Calling install() directly repeats the attempt without the queue, and still finds no area to
  // change.
  chrome->install();
  EXPECT_EQ(window.findChildren<QScrollBar*>().size(), 0);
}

TEST_F(ScrollChromeTest, AChromeReleasedBeforeItsTurnDoesNothing) {
  QScrollArea area;
  auto* content = new QWidget;
  area.setWidget(content);
  delete weScrollChrome(content);
  // The queued job still runs and is counted, but must notice that its chrome was deleted and
  // leave the area alone.
  EXPECT_EQ(queue.runPending(), 1);
  EXPECT_EQ(dynamic_cast<WeTextScroller*>(area.verticalScrollBar()), nullptr);
}

}  // namespace
}  // namespace tolv::app
