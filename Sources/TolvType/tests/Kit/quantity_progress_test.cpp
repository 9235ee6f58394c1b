/*
 * Checks number entry and progress display, first as plain arithmetic and then through the
 * widgets. The range rules decide which steps and typed numbers are allowed, and the quantity
 * control applies them to a shared state through a binding. The spinner and progress bar are
 * checked for their drawing measures and for what they report to assistive tools. Times come from
 * a clock the test supplies, so angles are exact and nothing waits.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "TolvType/Kit/quantity_rules.h"
#include "TolvType/Kit/we_progress_bar.h"
#include "TolvType/Kit/we_quantity_control.h"
#include "TolvType/Kit/we_spinner.h"

namespace tolv::app {
namespace {

TEST(QuantityRules, StepsClampAndTypedNumbers) {
  const QuantityRange range{1, 10};
  EXPECT_FALSE(range.canStep(10, +1));
  EXPECT_TRUE(range.canStep(10, -1));
  EXPECT_EQ(range.stepped(10, -1), 9);
  // 3 + 1 = 4 still lies below 5, so one step from under the range lands on the bound itself.
  EXPECT_EQ(QuantityRange({5, 10}).stepped(3, +1), 5) << "the sum is raised to the lower bound";
  // A value already below the range cannot step further down; only the step towards the range is
  // open.
  EXPECT_FALSE(QuantityRange({5, 10}).canStep(3, -1));
  EXPECT_FALSE(QuantityRange({4, 4}).canStep(4, -1));
  EXPECT_FALSE(QuantityRange({4, 4}).canStep(4, +1));
  // The sum must be clamped without computing INT64_MAX + 1, since signed overflow is undefined.
  EXPECT_EQ(QuantityRange({INT64_MIN, INT64_MAX}).stepped(INT64_MAX, +1), INT64_MAX);

  struct Case {
    const char* text;
    std::optional<std::int64_t> value;
  };
  // Spaces around the number and a leading plus are accepted. Numbers outside 1 to 10 give no
  // value rather than the nearest bound, and "1e1" is refused although it would mean 10.
  const Case typed[] = {{"7", 7},
                        {" 3 ", 3},
                        {"+2", 2},
                        {"12", std::nullopt},
                        {"0", std::nullopt},
                        {"2.5", std::nullopt},
                        {"", std::nullopt},
                        {"4x", std::nullopt},
                        {"1e1", std::nullopt}};
  for (const auto& c : typed) EXPECT_EQ(range.parse(c.text), c.value) << c.text;
}

TEST(QuantityRules, ProgressAndSpinnerArithmetic) {
  // A total of 0 yields 0 instead of a division by zero; the other results stay between 0 and 1.
  EXPECT_EQ(progressFraction(5, 0), 0);
  EXPECT_EQ(progressFraction(0, 10), 0);
  EXPECT_EQ(progressFraction(-3, 10), 0);
  EXPECT_EQ(progressFraction(15, 10), 1);
  EXPECT_DOUBLE_EQ(progressFraction(1, 4), 0.25);

  // The width is not simply proportional to the size: 24 gives 3, an eighth, while an eighth of 8
  // would be 1 and not 1.5.
  EXPECT_DOUBLE_EQ(spinnerLineWidth(8), 1.5);
  EXPECT_DOUBLE_EQ(spinnerLineWidth(24), 3);
  EXPECT_NEAR(spinnerAngle(0.45), 180, 1e-9);
  // 900.225 / 0.9 is 1000.25 turns, which leaves a quarter turn. The tolerance is wider than above
  // because rounding errors grow with the time.
  EXPECT_NEAR(spinnerAngle(900.225), 90, 1e-6) << "one turn every 0.9 s, whatever the start";
}

class QuantityTest : public ::testing::Test {
 protected:
  // Builds a fresh state and control and shows the control. A second call destroys the previous
  // control, so a reference from an earlier call must not be used after it, and state then means
  // the new value.
  WeQuantityControl& make(std::int64_t value, QuantityRange range) {
    state = std::make_shared<WeState<std::int64_t>>(value);
    control = std::make_unique<WeQuantityControl>(WeBinding<std::int64_t>::to(state), range, "Pages");
    control->show();
    QApplication::processEvents();
    return *control;
  }
  std::shared_ptr<WeState<std::int64_t>> state;
  std::unique_ptr<WeQuantityControl> control;
};

TEST_F(QuantityTest, ButtonsStepWithinTheBounds) {
  auto& q = make(10, {1, 10});
  EXPECT_EQ(q.size(), QSize(120, 30));
  EXPECT_FALSE(q.plusButton()->isEnabled());
  EXPECT_TRUE(q.minusButton()->isEnabled());
  // The click must write the state, refresh the field and enable plus again at once; no events are
  // processed between it and the checks.
  QTest::mouseClick(q.minusButton(), Qt::LeftButton);
  EXPECT_EQ(state->value(), 9);
  EXPECT_EQ(q.numberField()->text(), "9");
  EXPECT_TRUE(q.plusButton()->isEnabled());

  auto& low = make(3, {5, 10});
  EXPECT_FALSE(low.minusButton()->isEnabled());
  QTest::mouseClick(low.plusButton(), Qt::LeftButton);
  EXPECT_EQ(state->value(), 5);

  auto& flat = make(4, {4, 4});
  EXPECT_FALSE(flat.minusButton()->isEnabled());
  EXPECT_FALSE(flat.plusButton()->isEnabled());
}

TEST_F(QuantityTest, TypedNumbersAndReturn) {
  auto& q = make(4, {1, 10});
  QLineEdit* field = q.numberField();
  // Selecting everything first makes the typed keys replace the old number instead of being added
  // to it.
  field->selectAll();
  QTest::keyClicks(field, "12");
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(state->value(), 4) << "a number out of range is refused";
  // The refused 12 must also leave the field, so that it shows the value still in force.
  EXPECT_EQ(field->text(), "4");
  field->selectAll();
  QTest::keyClicks(field, "2.5");
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(state->value(), 4);
  field->selectAll();
  QTest::keyClicks(field, "7");
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(state->value(), 7);

  // Return clamps a value the caller set outside the range.
  auto& low = make(3, {5, 10});
  // Nothing is typed here, so Return acts on the caller's 3 and raises it to 5, whereas a typed 12
  // was refused above.
  QTest::keyClick(low.numberField(), Qt::Key_Return);
  EXPECT_EQ(state->value(), 5);
}

TEST_F(QuantityTest, AccessibleNamesOfTheParts) {
  auto& q = make(2, {1, 10});
  // The title uses the real minus sign U+2212; a plain hyphen would not match.
  EXPECT_EQ(q.minusButton()->accessibleTitle(), QString("Pages \u22121"));
  EXPECT_EQ(q.plusButton()->accessibleTitle(), "Pages +1");
  EXPECT_EQ(q.numberField()->accessibleName(), "Pages");
  // Qt owns the interface it returns, so the test must not delete it.
  QAccessibleInterface* group = QAccessible::queryAccessibleInterface(&q);
  EXPECT_EQ(group->role(), QAccessible::Grouping);
  EXPECT_EQ(group->text(QAccessible::Name), "Pages");
  EXPECT_EQ(group->childCount(), 3);
}

TEST(Spinner, StrokesAndAccessibility) {
  WeSpinner small(8, Qt::black, "");
  WeSpinner large(24, Qt::black, "Loading");
  EXPECT_EQ(small.lineWidth(), 1.5);
  EXPECT_EQ(large.lineWidth(), 3);
  EXPECT_EQ(large.size(), QSize(24, 24));
  // Both spinners are shown first because a hidden widget is reported invisible anyway. For the
  // small one the state must come from its empty label.
  small.show();
  large.show();
  large.setClock([] { return 0.225; });
  // 0.225 s is a quarter of the 0.9 s turn, hence 90 degrees.
  EXPECT_NEAR(large.angle(), 90, 1e-9);
  EXPECT_TRUE(QAccessible::queryAccessibleInterface(&small)->state().invisible);
  QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(&large);
  EXPECT_FALSE(shown->state().invisible);
  EXPECT_EQ(shown->text(QAccessible::Name), "Loading");
  EXPECT_EQ(shown->childCount(), 0);

  // The arc is drawn: at 0 s it starts at three o'clock and turns
  // clockwise, covering the bottom right of the ring.
  large.setClock([] { return 0.0; });
  QImage image(24, 24, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  large.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  // With the centre at 12, both sampled pixel centres lie 7.5 away in x and y, about 10.6 along
  // the diagonal. That is close to the middle of a stroke 3 wide inside the square, at radius
  // 10.5. (19, 19) hits the dense arc and (4, 4) the faint ring opposite.
  const int arc = qAlpha(image.pixel(19, 19));
  const int ring = qAlpha(image.pixel(4, 4));
  EXPECT_GT(arc, 200);
  EXPECT_GT(ring, 0);
  EXPECT_LT(ring, 80);
}

TEST(ProgressBar, FillAndAccessibleNumbers) {
  struct Case {
    const char* name;
    std::int64_t value;
    std::int64_t total;
    qreal fill;
    double reported;
    double maximum;
  };
  // Fills are for a track of 200. 1 of 1000 would be 0.2 wide and is raised to 4, yet zero and
  // negative values stay at 0. The reported value is held between 0 and the maximum, so 12 of 10
  // reads as 10, and a missing total reports 0 of 1.
  const Case cases[] = {
      {"no total", 5, 0, 0, 0, 1},       {"nothing done", 0, 10, 0, 0, 10}, {"overfull", 12, 10, 200, 10, 10},
      {"a sliver", 1, 1000, 4, 1, 1000}, {"negative", -2, 10, 0, 0, 10},    {"half", 5, 10, 100, 5, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The bar is never shown: fillWidth() takes the track width as its argument and needs no
    // layout.
    WeProgressBar bar(c.value, c.total, "Recognising");
    EXPECT_DOUBLE_EQ(bar.fillWidth(200), c.fill);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&bar);
    EXPECT_EQ(a->role(), QAccessible::ProgressBar);
    EXPECT_EQ(a->text(QAccessible::Name), "Recognising");
    EXPECT_EQ(a->valueInterface()->currentValue().toDouble(), c.reported);
    EXPECT_EQ(a->valueInterface()->maximumValue().toDouble(), c.maximum);
  }
}

}  // namespace
}  // namespace tolv::app
