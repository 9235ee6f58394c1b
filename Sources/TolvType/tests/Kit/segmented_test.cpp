#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>

#include "TolvType/Kit/kit_fonts.h"
#include "TolvType/Kit/we_segmented.h"

namespace tolv::app {
namespace {

QImage rendered(QWidget& widget) {
  QImage image(widget.size(), QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

// The colour in the middle of a segment's left padding, where the indicator
// shows and the title does not.
QColor indicatorColour(QWidget& control, SegmentButton* segment) {
  return rendered(control).pixelColor(segment->geometry().left() + 4, segment->geometry().center().y());
}

TEST(Segmented, AClickWritesTheSegmentsValue) {
  auto layout = std::make_shared<WeState<std::string>>("vertical");
  WeInlineSegmented<std::string> control({{"horizontal", "Row"}, {"vertical", "Column"}},
                                         WeBinding<std::string>::to(layout));
  control.show();
  QApplication::processEvents();
  ASSERT_EQ(control.count(), 2);
  EXPECT_FALSE(control.segment(0)->isSelected());
  EXPECT_TRUE(control.segment(1)->isSelected());

  // A click on the transparent padding of a segment selects it.
  QTest::mouseClick(control.segment(0), Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_EQ(layout->value(), "horizontal");
  EXPECT_TRUE(control.segment(0)->isSelected());
  // Clicking the selected segment writes the same value again.
  QTest::mouseClick(control.segment(0), Qt::LeftButton);
  EXPECT_EQ(layout->writeCount(), 2);
}

TEST(Segmented, SelectionOfNoOptionShowsNoIndicator) {
  auto value = std::make_shared<WeState<int>>(7);
  WeSegmented<int> control({{1, "One"}, {2, "Two"}, {3, "Three"}}, WeBinding<int>::to(value));
  control.show();
  QApplication::processEvents();
  const QColor track(0xF1, 0xF2, 0xF5);
  for (int i = 0; i < control.count(); ++i) {
    EXPECT_FALSE(control.segment(i)->isSelected());
    EXPECT_EQ(indicatorColour(control, control.segment(i)), track) << i;
  }
  QTest::mouseClick(control.segment(2), Qt::LeftButton);
  EXPECT_EQ(value->value(), 3);
  QApplication::processEvents();
  EXPECT_EQ(indicatorColour(control, control.segment(2)), QColor(0xFF, 0xFF, 0xFF));
}

TEST(Segmented, LooksOfTheTwoControls) {
  auto value = std::make_shared<WeState<int>>(1);
  WeSegmented<int> tabs({{1, "Phrases"}, {2, "Clipboard history"}}, WeBinding<int>::to(value));
  WeInlineSegmented<int> compact({{1, "On"}, {2, "Off"}}, WeBinding<int>::to(value));
  for (QWidget* w : {static_cast<QWidget*>(&tabs), static_cast<QWidget*>(&compact)}) w->show();
  QApplication::processEvents();

  EXPECT_EQ(tabs.segment(0)->titleFont(), kitSystemFont(13, QFont::DemiBold));
  EXPECT_EQ(tabs.segment(1)->titleFont(), kitSystemFont(13));
  EXPECT_EQ(compact.segment(0)->titleFont(), kitSystemFont(11.5, QFont::Medium));
  EXPECT_EQ(indicatorColour(compact, compact.segment(0)), QColor(0x2E, 0x6B, 0xE6));

  // Each segment is as wide as its padded title; the long one is wider.
  EXPECT_GT(tabs.segment(1)->width(), tabs.segment(0)->width());
  EXPECT_EQ(tabs.segment(0)->width(),
            paddedTextSize(kitSystemFont(13, QFont::DemiBold), "Phrases", QMarginsF(26, 5, 26, 5)).width());
  // Track padding 3 (2 for the compact control) and gaps of 2.
  EXPECT_EQ(tabs.segment(0)->x(), 3);
  EXPECT_EQ(tabs.segment(1)->x(), 3 + tabs.segment(0)->width() + 2);
  EXPECT_EQ(tabs.width(), 3 + tabs.segment(0)->width() + 2 + tabs.segment(1)->width() + 3);
  EXPECT_EQ(compact.segment(0)->x(), 2);

  // Selecting the other value moves the weight: widths follow.
  const int before = tabs.segment(1)->width();
  value->set(2);
  QApplication::processEvents();
  EXPECT_GT(tabs.segment(1)->width(), before);
}

TEST(Segmented, NoOptionsLeaveTheTrackAlone) {
  auto value = std::make_shared<WeState<int>>(0);
  WeSegmented<int> control({}, WeBinding<int>::to(value));
  control.show();
  QApplication::processEvents();
  EXPECT_EQ(control.count(), 0);
  EXPECT_EQ(control.size(), QSize(6, 6));
}

}  // namespace
}  // namespace tolv::app
