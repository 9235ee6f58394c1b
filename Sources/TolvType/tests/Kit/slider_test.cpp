/*
 * Checks the slider in two layers: the pure arithmetic of SliderModel, then WeSlider driven by
 * mouse, keys and the accessibility interface. The model turns a value, its bounds and the reading
 * direction into geometry, and turns pointer positions and arrow moves back into values. The
 * widget tests read the results from the shared state behind the binding, and its write count
 * shows that an unchanged value causes no write.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QTest>

#include "TolvType/Kit/slider_model.h"
#include "TolvType/Kit/we_row.h"
#include "TolvType/Kit/we_slider.h"

namespace tolv::app {
namespace {

// The track is inset 8 points, half the 16-point thumb, so the thumb stays inside the widget at
// both ends. Value 3 of 0 to 10 lies 3/10 * 200 = 60 points along: the thumb's centre is at 8 + 60
// = 68 and its left edge at 60. Right to left the centre is at 208 - 60 = 148, so the thumb starts
// at 140 and the fill runs from 148 to 208.
TEST(SliderModel, GeometryFollowsTheValueAndTheDirection) {
  // 216 wide: a 200-point track from x 8.
  const SliderModel ltr(3, 0, 10, false);
  const auto g = ltr.geometry(216, true);
  EXPECT_EQ(g.track, QRectF(8, 9, 200, 4));
  EXPECT_EQ(g.fill, QRectF(8, 9, 60, 4));
  EXPECT_EQ(g.thumb, QRectF(60, 3, 16, 16));
  ASSERT_EQ(g.dots.size(), 11u);
  EXPECT_EQ(g.dots[3].rect, QRectF(8 + 60 - 3, 8, 6, 6));
  EXPECT_TRUE(g.dots[3].reached) << "the dot under the thumb counts as reached";
  EXPECT_FALSE(g.dots[4].reached);

  // Right to left the fill grows from the right edge.
  const auto r = SliderModel(3, 0, 10, true).geometry(216, true);
  EXPECT_EQ(r.fill, QRectF(8 + 140, 9, 60, 4));
  EXPECT_EQ(r.thumb.left(), 140);
  EXPECT_EQ(r.dots[0].rect.center().x(), 208);

  // Equal bounds: empty fill, thumb at the start, two dots, the first reached.
  const auto flat = SliderModel(5, 5, 5, false).geometry(216, true);
  EXPECT_EQ(flat.fill.width(), 0);
  EXPECT_EQ(flat.thumb.left(), 0);
  ASSERT_EQ(flat.dots.size(), 2u);
  EXPECT_TRUE(flat.dots[0].reached);
  // Right to left the start is the right end of the track: centre 208, left edge 200.
  EXPECT_EQ(SliderModel(5, 5, 5, true).geometry(216, false).thumb.left(), 200);

  // A value outside the range is drawn at the nearer end.
  EXPECT_EQ(SliderModel(99, 0, 10, false).fraction(), 1.0);
  EXPECT_EQ(SliderModel(-4, 0, 10, false).fraction(), 0.0);
  EXPECT_EQ(SliderModel(1, 0, 1, false).geometry(216, true).dots.size(), 2u);
}

TEST(SliderModel, PointerAndArrowsFollowTheReadingDirection) {
  struct Case {
    const char* name;
    bool rtl;
    qreal x;
    std::int64_t value;
  };
  // The value is the distance from the starting end over 200, times 10, rounded and clamped. At x
  // 18 that is 10/200 * 10 = 0.5, which becomes 1. Right to left the distance counts from 208, so
  // x 188 gives 20/200 * 10 = 1.
  const Case pointer[] = {
      {"left end", false, 8, 0},
      {"halfway", false, 108, 5},
      {"half a step rounds up", false, 18, 1},
      {"past the right", false, 300, 10},
      {"before the left", false, -5, 0},
      {"rtl right edge", true, 216, 0},
      {"rtl left edge", true, 0, 10},
      {"rtl near the right", true, 188, 1},
  };
  for (const auto& c : pointer) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SliderModel(4, 0, 10, c.rtl).valueAtPointer(c.x, 216), c.value);
  }
  // Under 16 points there is no track: the lower bound (upper right to left).
  EXPECT_EQ(SliderModel(4, 0, 10, false).valueAtPointer(12, 14), 0);
  EXPECT_EQ(SliderModel(4, 0, 10, true).valueAtPointer(12, 14), 10);

  using Move = SliderModel::Move;
  const SliderModel ltr(4, 0, 10, false);
  const SliderModel rtl(4, 0, 10, true);
  // Up and down keep their meaning in both directions; only left and right swap, so that an arrow
  // moves the thumb the way it points.
  EXPECT_EQ(ltr.valueForMove(Move::up), 5);
  EXPECT_EQ(ltr.valueForMove(Move::down), 3);
  EXPECT_EQ(ltr.valueForMove(Move::left), 3);
  EXPECT_EQ(ltr.valueForMove(Move::right), 5);
  EXPECT_EQ(rtl.valueForMove(Move::left), 5);
  EXPECT_EQ(rtl.valueForMove(Move::right), 3);
  EXPECT_EQ(rtl.valueForMove(Move::up), 5);

  // Writes are clamped, and an unchanged value is not written.
  EXPECT_EQ(ltr.write(11), 10);
  EXPECT_EQ(ltr.write(4), std::nullopt);
  // The clamped result is compared with the current value: 11 becomes 10, which is already held,
  // so nothing is written. The next case holds 99, so 100 becomes 10 and does count as a change.
  EXPECT_EQ(SliderModel(10, 0, 10, false).write(11), std::nullopt);
  EXPECT_EQ(SliderModel(99, 0, 10, false).write(100), 10);
}

class SliderTest : public ::testing::Test {
 protected:
  // Builds a fresh state and a shown slider of 216 by 22, the width used in the model tests, so
  // the same pointer arithmetic applies. Calling it again destroys the previous slider, so a
  // reference from an earlier call must not be used afterwards. The write count starts again from
  // zero with the new state.
  WeSlider& make(std::int64_t value, std::int64_t lower, std::int64_t upper) {
    state = std::make_shared<WeState<std::int64_t>>(value);
    slider = std::make_unique<WeSlider>(WeBinding<std::int64_t>::to(state), lower, upper, "Volume", true);
    slider->resize(216, 22);
    slider->show();
    QApplication::processEvents();
    return *slider;
  }
  std::shared_ptr<WeState<std::int64_t>> state;
  std::unique_ptr<WeSlider> slider;
};

TEST_F(SliderTest, DragSetsTheValueUnderThePointer) {
  auto& s = make(0, 0, 10);
  QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(108, 11));
  EXPECT_EQ(state->value(), 5);
  EXPECT_TRUE(s.isDragging());
  EXPECT_TRUE(s.hasFocus()) << "a press focuses the slider";
  // Sent by hand with the left button marked as held, as during a real drag. At x 188 the value is
  // 180/200 * 10 = 9.
  QMouseEvent move(QEvent::MouseMove, QPointF(188, 11), s.mapToGlobal(QPointF(188, 11)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&s, &move);
  EXPECT_EQ(state->value(), 9);
  QTest::mouseRelease(&s, Qt::LeftButton, {}, QPoint(188, 11));
  EXPECT_FALSE(s.isDragging());
  EXPECT_EQ(state->value(), 9) << "the release writes nothing more";
  // One write for the press and one for the move. The release is at the point of the last move, so
  // it yields 9 again and is not written.
  EXPECT_EQ(state->writeCount(), 2);
}

TEST_F(SliderTest, RightToLeftDragAndArrows) {
  auto& s = make(5, 0, 10);
  s.setLayoutDirection(Qt::RightToLeft);
  // x 215 is beyond the right end of the track at 208, which is the lower bound when reading right
  // to left.
  QTest::mouseClick(&s, Qt::LeftButton, {}, QPoint(215, 11));
  EXPECT_EQ(state->value(), 0);
  QTest::keyClick(&s, Qt::Key_Left);
  EXPECT_EQ(state->value(), 1);
  QTest::keyClick(&s, Qt::Key_Right);
  // The first press lowers 1 to 0; the second has nowhere to go and leaves 0.
  QTest::keyClick(&s, Qt::Key_Right);
  EXPECT_EQ(state->value(), 0);
}

TEST_F(SliderTest, EndsOfTheRangeWriteNothing) {
  auto& s = make(10, 0, 10);
  s.setFocus();
  QTest::keyClick(&s, Qt::Key_Up);
  QTest::keyClick(&s, Qt::Key_Right);
  // The pointer is past the end and maps to 10, the value already held.
  QTest::mouseClick(&s, Qt::LeftButton, {}, QPoint(215, 11));
  EXPECT_EQ(state->writeCount(), 0);
  QTest::keyClick(&s, Qt::Key_Down);
  EXPECT_EQ(state->value(), 9);

  // Equal bounds: nothing is ever written while the value is that bound.
  auto& flat = make(3, 3, 3);
  flat.setFocus();
  QTest::keyClick(&flat, Qt::Key_Up);
  QTest::mouseClick(&flat, Qt::LeftButton, {}, QPoint(200, 11));
  EXPECT_EQ(state->writeCount(), 0);

  // A value outside the range is corrected by the first key press.
  auto& outside = make(40, 0, 10);
  outside.setFocus();
  QTest::keyClick(&outside, Qt::Key_Up);
  // One step from 40 is still out of range, so the write is clamped to the upper bound.
  EXPECT_EQ(state->value(), 10);
}

TEST_F(SliderTest, DisabledSliderTakesNoFocusNorPointer) {
  auto& s = make(2, 0, 10);
  s.setEnabled(false);
  // The focus policy itself changes with the enabled state, and enabling the slider again must
  // restore it.
  EXPECT_EQ(s.focusPolicy(), Qt::NoFocus);
  QTest::mouseClick(&s, Qt::LeftButton, {}, QPoint(200, 11));
  EXPECT_EQ(state->writeCount(), 0);
  s.setEnabled(true);
  EXPECT_EQ(s.focusPolicy(), Qt::StrongFocus);
}

TEST_F(SliderTest, AccessibleSliderReadsAndWritesThroughTheBinding) {
  state = std::make_shared<WeState<std::int64_t>>(4);
  // The slider's own label is empty, so its accessible name has to come from the title of the row
  // around it. The formatter supplies the spoken value: 4 * 10 reads as "40 %".
  auto* inRow = new WeSlider(WeBinding<std::int64_t>::to(state), 0, 10, "", false,
                             [](std::int64_t v) { return QString("%1 %").arg(v * 10); });
  WeRow row("Opacity", {}, inRow);
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(inRow);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->role(), QAccessible::Slider);
  EXPECT_EQ(a->text(QAccessible::Name), "Opacity");
  EXPECT_EQ(a->text(QAccessible::Value), "40 %");
  QAccessibleValueInterface* v = a->valueInterface();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->minimumValue().toDouble(), 0);
  EXPECT_EQ(v->maximumValue().toDouble(), 10);
  EXPECT_EQ(v->minimumStepSize().toDouble(), 1);
  // Assistive tools may set fractions or values out of range. Both go through the same rounding
  // and clamping before they reach the state: 6.5 becomes 7, and 42 becomes 10.
  v->setCurrentValue(6.5);
  EXPECT_EQ(state->value(), 7) << "halves round away from zero";
  v->setCurrentValue(42.0);
  EXPECT_EQ(state->value(), 10);
}

}  // namespace
}  // namespace tolv::app
