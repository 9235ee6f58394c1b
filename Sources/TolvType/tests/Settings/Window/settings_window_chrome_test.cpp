// The drawn window buttons, checked on the pixels they paint offscreen and
// clicked as a person would.
#include "TolvType/Settings/Window/settings_window_chrome.h"

#include <algorithm>

#include <gtest/gtest.h>
#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QImage>
#include <QTest>

#include "TolvType/Settings/Window/titled_window.h"
#include "TolvType/Settings/Window/traffic_light_ink.h"

namespace tolv::app {
namespace {

// Listed in the order of the enum's values, which also index the expected colours below.
constexpr WindowButtonType kTypes[] = {WindowButtonType::close, WindowButtonType::miniaturize,
                                       WindowButtonType::zoom};

// What a painted button shows: whether its circle is coloured (and which
// colour) and whether a glyph is drawn on it.
struct Look {
  QColor fill;
  bool glyph = false;
};

// Paints the button into an image and reads it. Positions are scaled by the pixel ratio, so at
// ratio 2 the fill is sampled 8 pixels below the centre.
Look lookOf(WindowButton* button) {
  const QImage image = button->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  const qreal ratio = image.devicePixelRatio();
  const QPointF centre = QRectF(button->rect()).center() * ratio;
  // Below the centre, clear of every glyph and of the edge.
  Look look{image.pixelColor(QPointF(centre.x(), centre.y() + 4 * ratio).toPoint()), false};
  // Looks for a glyph within 3.5 units of the centre, which leaves out the spot where the fill was
  // sampled. A pixel counts when its red or green is more than 60 below the fill's: with a fill
  // red of 255, anything under 195. Blue is not compared.
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      // Adding 0.5 measures from the middle of the pixel, not its corner.
      if (QLineF(centre, QPointF(x + 0.5, y + 0.5)).length() > 3.5 * ratio) continue;
      const QColor pixel = image.pixelColor(x, y);
      if (pixel.red() < look.fill.red() - 60 || pixel.green() < look.fill.green() - 60) look.glyph = true;
    }
  }
  return look;
}

bool isGrey(const QColor& colour) {
  return colour.red() == colour.green() && colour.green() == colour.blue();
}

// Sends the enter or leave event straight to the button. The real pointer stays where it is, and
// the effect is there when the call returns.
void hover(WindowButton* button, bool inside) {
  if (inside) {
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(button, &enter);
  } else {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
  }
}

// Holds a window with the drawn buttons installed and a second, plain one that can take the
// keyboard from it.
class SettingsWindowChromeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Away from the pointer, which the tests move by hand.
    QCursor::setPos(0, 0);
    window.setGeometry(300, 300, 400, 300);
    SettingsWindowChrome::install(window);
  }
  WindowButton* button(WindowButtonType type) const { return window.standardWindowButton(type); }
  void showKey() {
    window.show();
    window.activateWindow();
    // Activation is up to the window system and comes later, so the colours may not be read before
    // this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  // Another window takes the keyboard, leaving ours inactive.
  void showInactive() {
    // Ours must be on screen before the other window is activated; otherwise it could become
    // active after it.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    ASSERT_FALSE(window.isActiveWindow());
  }

  TitledWindow window;
  QWidget other;
};

TEST_F(SettingsWindowChromeTest, EachButtonCarriesOneInkOfItsTypeAndInstallingAgainAddsNone) {
  // SetUp has installed once already, so this second call must find the inks in place and add
  // none.
  SettingsWindowChrome::install(window);
  for (const auto type : kTypes) {
    SCOPED_TRACE(static_cast<int>(type));
    const auto inks =
        std::count_if(button(type)->children().begin(), button(type)->children().end(),
                      [](QObject* child) { return dynamic_cast<TrafficLightInk*>(child) != nullptr; });
    EXPECT_EQ(inks, 1);
    const TrafficLightInk* ink = TrafficLightInk::of(*button(type));
    EXPECT_EQ(ink->type(), type);
    EXPECT_EQ(ink->geometry(), button(type)->rect());
    // The button paints nothing itself, so what is seen comes from the ink.
    EXPECT_TRUE(button(type)->isTransparent());
  }
}

TEST_F(SettingsWindowChromeTest, AWindowWithoutAZoomButtonGetsInksOnTheOthers) {
  TitledWindow partial;
  // The window reports null for a deleted button, and installing has to step over it and still
  // serve the other two.
  delete partial.standardWindowButton(WindowButtonType::zoom);
  SettingsWindowChrome::install(partial);
  EXPECT_EQ(partial.standardWindowButton(WindowButtonType::zoom), nullptr);
  EXPECT_NE(TrafficLightInk::of(*partial.standardWindowButton(WindowButtonType::close)), nullptr);
  EXPECT_NE(TrafficLightInk::of(*partial.standardWindowButton(WindowButtonType::miniaturize)), nullptr);
}

TEST_F(SettingsWindowChromeTest, InTheKeyWindowEnabledCirclesAreColouredAndOnlyTheHoveredOneHasAGlyph) {
  showKey();
  const QColor colours[] = {QColor::fromRgbF(1.0, 0.37, 0.34), QColor::fromRgbF(1.0, 0.74, 0.18),
                            QColor::fromRgbF(0.16, 0.78, 0.25)};
  // One button is hovered while all three are examined, so a glyph on either neighbour fails.
  hover(button(WindowButtonType::miniaturize), true);
  for (const auto type : kTypes) {
    SCOPED_TRACE(static_cast<int>(type));
    const Look look = lookOf(button(type));
    const QColor expected = colours[static_cast<int>(type)];
    // Allows for rounding when the fractions become 8-bit values: 0.37 of 255 is 94.35.
    EXPECT_NEAR(look.fill.red(), expected.red(), 2);
    EXPECT_NEAR(look.fill.green(), expected.green(), 2);
    EXPECT_NEAR(look.fill.blue(), expected.blue(), 2);
    EXPECT_EQ(look.glyph, type == WindowButtonType::miniaturize);
  }
  hover(button(WindowButtonType::miniaturize), false);
  EXPECT_FALSE(lookOf(button(WindowButtonType::miniaturize)).glyph);
}

// In the inactive window colour follows the pointer and not the window, so each button is hovered
// in turn and all three are examined each time.
TEST_F(SettingsWindowChromeTest, InAnInactiveWindowOnlyTheHoveredCircleIsColouredWithItsGlyph) {
  showInactive();
  for (const auto type : kTypes) EXPECT_TRUE(isGrey(lookOf(button(type)).fill));
  for (const auto hovered : kTypes) {
    SCOPED_TRACE(static_cast<int>(hovered));
    hover(button(hovered), true);
    for (const auto type : kTypes) {
      const Look look = lookOf(button(type));
      EXPECT_EQ(isGrey(look.fill), type != hovered);
      EXPECT_EQ(look.glyph, type == hovered);
    }
    // Ends this hover, so the next round has just one hovered button.
    hover(button(hovered), false);
  }
}

// Grabs the same button before and after the other window is activated, so the change can only
// come from losing the keyboard.
TEST_F(SettingsWindowChromeTest, TheCirclesTurnGreyWhenTheWindowLosesTheKeyboard) {
  showKey();
  ASSERT_FALSE(isGrey(lookOf(button(WindowButtonType::close)).fill));
  showInactive();
  EXPECT_TRUE(isGrey(lookOf(button(WindowButtonType::close)).fill));
}

TEST_F(SettingsWindowChromeTest, ADisabledButtonStaysGreyWithoutAGlyphEvenUnderThePointer) {
  // A window that cannot be resized has its zoom button disabled.
  TitledWindow fixed(WindowStyle{.resizable = false});
  fixed.setGeometry(300, 300, 400, 300);
  SettingsWindowChrome::install(fixed);
  fixed.show();
  fixed.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&fixed));
  WindowButton* zoom = fixed.standardWindowButton(WindowButtonType::zoom);
  ASSERT_FALSE(zoom->isEnabled());
  hover(zoom, true);
  const Look look = lookOf(zoom);
  EXPECT_TRUE(isGrey(look.fill));
  EXPECT_FALSE(look.glyph);
}

TEST_F(SettingsWindowChromeTest, ClickingThePaintedCirclesZoomsMinimisesAndClosesTheWindow) {
  bool closed = false;
  window.willClose = [&closed] { closed = true; };
  showKey();
  // The zoom button's centre is used for all three clicks.
  const QPoint centre = button(WindowButtonType::zoom)->rect().center();
  QTest::mouseClick(button(WindowButtonType::zoom), Qt::LeftButton, {}, centre);
  EXPECT_TRUE(window.isMaximized());
  // A second click on zoom must restore the window.
  QTest::mouseClick(button(WindowButtonType::zoom), Qt::LeftButton, {}, centre);
  EXPECT_FALSE(window.isMaximized());
  QTest::mouseClick(button(WindowButtonType::miniaturize), Qt::LeftButton, {}, centre);
  EXPECT_TRUE(window.isMinimized());
  // Brings the window back from minimised before the close button is clicked.
  window.showNormal();
  QTest::mouseClick(button(WindowButtonType::close), Qt::LeftButton, {}, centre);
  EXPECT_TRUE(closed);
  EXPECT_FALSE(window.isVisible());
}

TEST_F(SettingsWindowChromeTest, TheInkFollowsItsButtonAndIsNoAccessibilityElement) {
  showKey();
  WindowButton* close = button(WindowButtonType::close);
  // Resizes the button alone; the ink must take the new size by itself.
  close->resize(30, 24);
  auto* ink = TrafficLightInk::of(*close);
  EXPECT_EQ(ink->geometry(), QRect(0, 0, 30, 24));
  // The ink covers the button, so without this attribute it would take the clicks meant for it.
  EXPECT_TRUE(ink->testAttribute(Qt::WA_TransparentForMouseEvents));
  QAccessibleInterface* element = QAccessible::queryAccessibleInterface(ink);
  ASSERT_NE(element, nullptr);
  // The ink still has an accessible interface, but it reports itself as invisible, leaving the
  // button as the element to use.
  EXPECT_TRUE(element->state().invisible);
}

TEST(TitledWindow, OnlyTheEdgesOfAResizableWindowInItsNormalStateResize) {
  struct Case {
    const char* name;
    QPoint position;
    Qt::Edges edges;
  };
  // The points are for a 400 by 300 window: x = 397 lies just inside the right edge, and (399,
  // 299) is the last pixel. The title strip point is 10 below the top, too far down to count as
  // the edge.
  const Case cases[] = {
      {"inside", {200, 150}, {}},
      {"title strip", {200, 10}, {}},
      {"left edge", {1, 150}, Qt::LeftEdge},
      {"right edge", {397, 150}, Qt::RightEdge},
      {"top left corner", {0, 0}, Qt::LeftEdge | Qt::TopEdge},
      {"bottom right corner", {399, 299}, Qt::RightEdge | Qt::BottomEdge},
  };
  TitledWindow window;
  window.resize(400, 300);
  TitledWindow fixed(WindowStyle{.resizable = false});
  fixed.resize(400, 300);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(window.resizeEdgesAt(c.position), c.edges);
    // The fixed window gets the same points and must offer no edge at any of them.
    EXPECT_EQ(fixed.resizeEdgesAt(c.position), Qt::Edges());
  }
  // The corner that gave left and top before must give nothing once the window is maximised.
  window.showMaximized();
  EXPECT_EQ(window.resizeEdgesAt({0, 0}), Qt::Edges());
}

}  // namespace
}  // namespace tolv::app
