/*
 * Tests the bar's widgets apart from StatusBar's own logic, then the colours and pictures
 * StatusBar works out for them. The fixture shows a real panel and sends mouse events to its
 * window, so Qt routes them through container, tint and button as it would for a user. The last
 * test needs no shown window: it compares chrome values with the backdrop manifest and the
 * palette, then applies them to a container.
 */
#include "TolvType/StatusBar/status_bar_views.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFocusEvent>
#include <QTest>
#include <QWindow>

#include "TolvCore/tests/settings_fixture.h"
#include "TolvType/Backdrops/backdrop_manifest.h"
#include "TolvType/Kit/ZaRI/shell_palette.h"
#include "TolvType/StatusBar/status_bar.h"

namespace tolv::app {
namespace {

// A bar-like window: a surface with a tint over it and one button, where
// the window system cannot move windows (the offscreen platform).
class StatusBarViewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    panel.resize(200, 34);
    container = new StatusBarContainer(&panel);
    container->setGeometry(0, 0, 200, 34);
    tint = new StatusBarTintView(container);
    tint->setGeometry(container->rect());
    // Created after the tint, so it is stacked above it and gets its own presses.
    button = new FirstMouseButton(container);
    button->setGeometry(150, 0, 40, 34);
    container->onDrag = [this] { ++drags; };
    QObject::connect(button, &QAbstractButton::clicked, button, [this] { ++clicks; });
    panel.move(500, 500);
    panel.show();
    // Lets the show take effect before a test asks for the window handle or sends events.
    QApplication::processEvents();
  }

  // Owns the widgets below through Qt's parent links, so the raw pointers are valid as long as the
  // panel is.
  StatusBarPanel panel;
  StatusBarContainer* container = nullptr;
  StatusBarTintView* tint = nullptr;
  FirstMouseButton* button = nullptr;
  int drags = 0;
  int clicks = 0;
};

TEST_F(StatusBarViewsTest, APressOnTheSurfaceOrTheTintDragsTheBarAndAPressOnAButtonClicksIt) {
  QWindow* window = panel.windowHandle();
  ASSERT_NE(window, nullptr);
  // Sent to the window, not to a widget: only then does the tint, which covers the whole surface,
  // have a chance to swallow the press.
  QTest::mousePress(window, Qt::LeftButton, {}, QPoint(40, 17));
  EXPECT_EQ(drags, 1) << "the tint lets the press through to the surface";
  // The pointer moves by 20 and 10 from the press at (40, 17), which takes the panel from (500,
  // 500) to (520, 510).
  QTest::mouseMove(window, QPoint(60, 27));
  EXPECT_EQ(panel.pos(), QPoint(520, 510)) << "the window follows the pointer";
  QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(60, 27));

  // x 170 lies inside the button, which spans 150 to 190. The drag count must stay at 1.
  QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(170, 17));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(drags, 1);
  QTest::mousePress(window, Qt::RightButton, {}, QPoint(40, 17));
  EXPECT_EQ(drags, 1) << "only the left button drags";
}

TEST_F(StatusBarViewsTest, OnlyTheKeyboardGivesAButtonFocusThatKeepsTheBarOpen) {
  std::vector<bool> reports;
  // Captures a local vector by reference while the button lives until the fixture is destroyed, so
  // the callback must be cleared before the test body ends.
  button->onFocus = [&](bool focused) { reports.push_back(focused); };
  QFocusEvent byMouse(QEvent::FocusIn, Qt::MouseFocusReason);
  QCoreApplication::sendEvent(button, &byMouse);
  QFocusEvent byTab(QEvent::FocusIn, Qt::TabFocusReason);
  QCoreApplication::sendEvent(button, &byTab);
  QFocusEvent away(QEvent::FocusOut, Qt::TabFocusReason);
  QCoreApplication::sendEvent(button, &away);
  // Focus by mouse adds no entry; the true comes from Tab and the false from losing focus.
  EXPECT_EQ(reports, (std::vector<bool>{true, false}));
  button->onFocus = nullptr;  // the reports go before the window
  EXPECT_EQ(button->focusPolicy(), Qt::TabFocus);
  EXPECT_TRUE(panel.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
  EXPECT_TRUE(panel.testAttribute(Qt::WA_ShowWithoutActivating));
}

TEST(StatusBarChrome, TheTintAndHighlightFollowTheAppearanceAndABackdropWithoutPictureShowsNone) {
  // Installed before the manifest is first asked for.
  core::testing::installBuildBundle();
  const auto& block = BackdropManifest::shared().statusBar;
  const auto palette = ZaRI::palette(core::AppTheme::minimal);
  const QSizeF size(300, 34);

  const auto light = StatusBar::chrome(false, core::AppTheme::minimal, core::Backdrop::grassland, size, 2);
  ASSERT_TRUE(light.image.has_value());
  // The picture is made for device pixels: 300 by 34 at scale 2 gives 600 by 68.
  EXPECT_EQ(light.image->size(), QSize(600, 68));
  EXPECT_NEAR(light.tint.alphaF(), block.tintLight, 0.01);
  EXPECT_NEAR(light.highlight.alphaF(), block.highlight, 0.01);
  EXPECT_EQ(light.background, palette.sidebarBG.light());

  const auto dark = StatusBar::chrome(true, core::AppTheme::minimal, core::Backdrop::grassland, size, 2);
  EXPECT_NEAR(dark.tint.alphaF(), block.tintDark, 0.01);
  // The highlight belongs to the light form only; in the dark one it is fully transparent.
  EXPECT_EQ(dark.highlight.alpha(), 0);
  EXPECT_EQ(dark.background, palette.sidebarBG.dark());
  EXPECT_EQ(dark.border, palette.buttonBorder.dark());

  const auto plain = StatusBar::chrome(false, core::AppTheme::minimal, core::Backdrop::none, size, 2);
  EXPECT_FALSE(plain.image.has_value());
  StatusBarContainer container;
  container.resize(300, 34);
  auto* tint = new StatusBarTintView(&container);
  // Painting without a backdrop hides the tint and painting with one must show it again, so the
  // same container is used for both.
  StatusBar::paintChrome(container, tint, false, core::AppTheme::minimal, core::Backdrop::none);
  EXPECT_TRUE(tint->isHidden());
  StatusBar::paintChrome(container, tint, false, core::AppTheme::minimal, core::Backdrop::grassland);
  EXPECT_FALSE(tint->isHidden());
  ASSERT_TRUE(container.chrome().has_value());
  EXPECT_TRUE(container.chrome()->image.has_value());
}

}  // namespace
}  // namespace tolv::app
