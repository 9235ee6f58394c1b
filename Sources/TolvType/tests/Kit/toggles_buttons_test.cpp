/*
 * Checks switches, check boxes, buttons and key chips by clicking them and by reading single
 * pixels from a rendered picture. The toggles share one boolean state through bindings, so a click
 * on one widget also changes what the others show. The theme lives in shared settings outside the
 * fixture and decides the accent colour expected in many of the pixel checks.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QTest>

#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Kit/key_chip.h"
#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_fonts.h"
#include "TolvType/Kit/we_button.h"
#include "TolvType/Kit/we_check_box.h"
#include "TolvType/Kit/we_row.h"
#include "TolvType/Kit/we_switch.h"

namespace tolv::app {
namespace {

using core::AppTheme;
using core::ImeSettings;

// Draws onto a transparent image without the window background, so a pixel holds only what the
// widget painted. That lets the tests compare alpha as well as colour.
QImage rendered(QWidget& widget) {
  QImage image(widget.size(), QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

class TogglesTest : public ::testing::Test {
 protected:
  // One test switches to the pine theme. The button tests have no fixture and expect the blue
  // accent, so the theme must not carry over to them.
  void TearDown() override { ImeSettings::shared()->set(ImeSettings::Key::appTheme, AppTheme::minimal); }
  std::shared_ptr<WeState<bool>> on = std::make_shared<WeState<bool>>(false);
};

TEST_F(TogglesTest, AClickFlipsTheSwitchAndSlidesTheKnob) {
  WeSwitch toggle("", WeBinding<bool>::to(on));
  EXPECT_EQ(toggle.size(), QSize(40, 23));
  QTest::mouseClick(&toggle, Qt::LeftButton);
  EXPECT_TRUE(on->value());
  EXPECT_TRUE(toggle.isAnimating());
  // The value has already changed, but the knob is still on its way to 1.0; the two are separate
  // during a slide.
  EXPECT_LT(toggle.knobPosition(), 1.0);
  // Two quick clicks come back to the start, each starting a new slide.
  QTest::mouseClick(&toggle, Qt::LeftButton);
  EXPECT_FALSE(on->value());
  EXPECT_TRUE(toggle.isAnimating());
  EXPECT_EQ(on->writeCount(), 2);

  // A change made elsewhere shows at once, without a slide.
  WeSwitch other("", WeBinding<bool>::to(on));
  // Only a click on the switch itself starts a slide. This one just follows the binding, so its
  // knob is at the end as soon as set returns.
  on->set(true);
  EXPECT_FALSE(other.isAnimating());
  EXPECT_EQ(other.knobPosition(), 1.0);
}

TEST_F(TogglesTest, SwitchTrackFollowsTheValueAndTheTheme) {
  WeSwitch toggle("Sound", WeBinding<bool>::to(on));
  const QPoint trackOnly(38, 11);  // inside the track's trailing end, off the knob when off
  EXPECT_EQ(rendered(toggle).pixelColor(trackOnly), QColor(0xE6, 0xE8, 0xEC));
  // Setting the state directly skips the slide, so the picture taken next shows the final
  // position. The knob now covers the trailing end, which is why the track colour is read at x 3
  // instead of 38.
  on->set(true);
  EXPECT_EQ(rendered(toggle).pixelColor(QPoint(3, 11)), QColor(0x2E, 0x6B, 0xE6));
  // Knob on the trailing end.
  EXPECT_EQ(rendered(toggle).pixelColor(QPoint(27, 11)), QColor(Qt::white));
  // The same switch must pick up the new accent the next time it paints, without being built
  // again.
  ImeSettings::shared()->set(ImeSettings::Key::appTheme, AppTheme::pine);
  EXPECT_EQ(rendered(toggle).pixelColor(QPoint(3, 11)), QColor(0x3F, 0x6B, 0x54));
}

TEST_F(TogglesTest, SwitchTitleComesFromTheLabelOrTheRow) {
  auto* unlabelled = new WeSwitch("", WeBinding<bool>::to(on));
  auto* labelled = new WeSwitch("Own label", WeBinding<bool>::to(on));
  WeRow row("Row title", {}, unlabelled);
  WeRow other("Row title", {}, labelled);
  WeSwitch loose("", WeBinding<bool>::to(on));
  // A label of its own wins over the row title, the row title fills in for an empty label, and a
  // switch with neither has an empty title.
  EXPECT_EQ(unlabelled->accessibleTitle(), "Row title");
  EXPECT_EQ(labelled->accessibleTitle(), "Own label");
  EXPECT_EQ(loose.accessibleTitle(), "");
}

TEST_F(TogglesTest, CheckBoxIsHitOnItsBoxAndItsLabel) {
  WeCheckBox boxOnly("Shift", WeBinding<bool>::to(on), false);
  boxOnly.resize(boxOnly.sizeHint());
  EXPECT_EQ(boxOnly.size(), QSize(18, 18));
  QTest::mouseClick(&boxOnly, Qt::LeftButton, {}, QPoint(9, 9));
  EXPECT_TRUE(on->value());

  WeCheckBox labelled("Shift", WeBinding<bool>::to(on), true);
  labelled.resize(labelled.sizeHint());
  // The 18-point box and 8 points beside it make 26; anything wider is room for the label.
  EXPECT_GT(labelled.width(), 18 + 8);
  // Lands 3 pixels from the right edge, well clear of the box. The state is shared with the first
  // box, which turned it on, so this click turns it off.
  QTest::mouseClick(&labelled, Qt::LeftButton, {}, QPoint(labelled.width() - 3, labelled.height() / 2));
  EXPECT_FALSE(on->value());

  // Ticked: accent box; unticked: chip-coloured box.
  EXPECT_EQ(rendered(boxOnly).pixelColor(QPoint(3, 9)), QColor(0xF1, 0xF2, 0xF5));
  on->set(true);
  EXPECT_EQ(rendered(boxOnly).pixelColor(QPoint(3, 9)), QColor(0x2E, 0x6B, 0xE6));
}

TEST(Buttons, PaddingAndPressedLooks) {
  struct Case {
    const char* name;
    WeButton* button;
    QFont font;
    QSize padding;
  };
  WeButton standard("Export", WeButtonStyle{});
  WeButton compact("Clear", WeButtonStyle{.compact = true});
  WeButton primary("Save", WePrimaryButtonStyle{});
  // The padding width is the total for both sides: it is added once to the text width, and the sum
  // is rounded up to a whole pixel.
  const Case cases[] = {
      {"standard", &standard, kitSystemFont(12), QSize(24, 10)},
      {"compact", &compact, kitSystemFont(11), QSize(16, 6)},
      {"primary", &primary, kitSystemFont(12, QFont::Medium), QSize(28, 10)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QFontMetricsF metrics(c.font);
    EXPECT_EQ(c.button->font(), c.font);
    EXPECT_EQ(c.button->sizeHint().width(),
              std::ceil(metrics.horizontalAdvance(c.button->text()) + c.padding.width()));
  }

  primary.resize(primary.sizeHint());
  // Close to the left edge, ahead of the text, so the pixel shows the fill and not a letter.
  const QPoint inside(3, primary.height() / 2);
  EXPECT_EQ(rendered(primary).pixelColor(inside), QColor(0x2E, 0x6B, 0xE6));
  primary.setDown(true);
  EXPECT_EQ(rendered(primary).pixelColor(inside), QColor(0x24, 0x58, 0xC7));

  standard.resize(standard.sizeHint());
  const QPoint fill(4, standard.height() / 2);
  EXPECT_EQ(rendered(standard).pixelColor(fill).alpha(), 255);
  standard.setDown(true);
  // Pressing shows in two ways: the primary button changes to a darker fill, while this one fades
  // as a whole to 0.6, about 153 of 255. The tolerance allows for rounding to 8 bits.
  EXPECT_NEAR(rendered(standard).pixelColor(fill).alphaF(), 0.6, 0.01);

  // A disabled button looks like an enabled one.
  WeButton disabled("Save", WePrimaryButtonStyle{});
  disabled.resize(disabled.sizeHint());
  disabled.setEnabled(false);
  // The point measured on the enabled button fits here too, as the text and style are the same.
  EXPECT_EQ(rendered(disabled).pixelColor(inside), QColor(0x2E, 0x6B, 0xE6));
}

TEST(Buttons, KeyChipShowsItsTextOnAChip) {
  KeyChip chip("Ctrl+Space");
  chip.resize(chip.sizeHint());
  EXPECT_EQ(chip.sizeHint(), paddedTextSize(kitSystemFont(12), "Ctrl+Space", QMarginsF(10, 4, 10, 4)));
  // x 4 falls within the 10-point side padding, so the pixel belongs to the chip and not to the
  // text.
  EXPECT_EQ(rendered(chip).pixelColor(QPoint(4, chip.height() / 2)), QColor(0xF1, 0xF2, 0xF5));
}

}  // namespace
}  // namespace tolv::app
