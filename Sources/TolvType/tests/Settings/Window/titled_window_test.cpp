// The window buttons as this desktop draws them, checked on the pixels they
// paint offscreen and clicked as a person would.
#include "TolvType/Settings/Window/titled_window.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QImage>
#include <QTest>

#include "TolvType/Kit/kit_colors.h"

namespace tolv::app {
namespace {

// Alpha is ignored, and each colour channel may differ by up to 4, so 200 matches 204 but not 205.
// This absorbs small rounding differences in the painted colours.
bool near(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) <= 4 && std::abs(a.green() - b.green()) <= 4 &&
         std::abs(a.blue() - b.blue()) <= 4;
}

// What a painted button shows: its fill near the rim, and how many pixels of
// the middle differ clearly from that fill (its symbol).
struct Look {
  // Sampled at a single point, so it stands for the whole fill only while the fill is even there.
  QColor rim;
  int inked = 0;
};

// Paints the button offscreen through grab(), so the result depends on the button's current state.
// Call it after each change of hover or enabled state.
Look lookOf(WindowButton& button) {
  const QImage image = button.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  const qreal ratio = image.devicePixelRatio();
  // The grabbed image is in device pixels while the button's size is in logical ones, hence the
  // ratio. The sample lies 4 logical pixels in from the left at mid height: at ratio 2 that is x =
  // 8.
  Look look{image.pixelColor(QPointF(4 * ratio, button.height() / 2.0 * ratio).toPoint())};
  const QPointF centre = QRectF(image.rect()).center();
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      // Keeps a square reaching 6 logical pixels from the centre each way, so the rim and the
      // corners outside a round fill are not counted as symbol.
      if (std::abs(x - centre.x()) > 6 * ratio || std::abs(y - centre.y()) > 6 * ratio) continue;
      const QColor pixel = image.pixelColor(x, y);
      // Compares grey levels, not hues. A difference above 40 skips the faint antialiased edges.
      if (std::abs(qGray(pixel.rgb()) - qGray(look.rim.rgb())) > 40) ++look.inked;
    }
  }
  return look;
}

// Sends the events straight to the button, so the real pointer need not move. Entering takes both
// an enter and a hover event, as Qt delivers them separately; leaving sends only HoverLeave.
void hover(WindowButton* button, bool inside) {
  if (inside) {
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(button, &enter);
    QHoverEvent hover(QEvent::HoverEnter, QPointF(5, 5), QPointF(5, 5), QPointF(-1, -1));
    QApplication::sendEvent(button, &hover);
  } else {
    QHoverEvent hover(QEvent::HoverLeave, QPointF(-1, -1), QPointF(-1, -1), QPointF(5, 5));
    QApplication::sendEvent(button, &hover);
  }
}

class TitledWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Away from the pointer, which the tests move by hand.
    QCursor::setPos(0, 0);
    // The 400 by 300 size is what the expected positions in the button test are worked out from.
    window.setGeometry(300, 300, 400, 300);
  }
  WindowButton* button(WindowButtonType type) const { return window.standardWindowButton(type); }

  TitledWindow window;
};

// Minimise, zoom and close from the leading side, close in the corner: on
// the right, or on the left when the interface reads right to left.
TEST_F(TitledWindowTest, TheButtonsSitInTheTrailingTopCornerCloseOutermost) {
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const auto left = [&](WindowButtonType type) { return button(type)->geometry().left(); };
  EXPECT_EQ(button(WindowButtonType::close)->geometry(),
            QRect(400 - TitledWindow::kButtonMargin - WindowButton::kSide, TitledWindow::kButtonMargin,
                  WindowButton::kSide, WindowButton::kSide));
  EXPECT_EQ(left(WindowButtonType::zoom),
            left(WindowButtonType::close) - WindowButton::kSide - TitledWindow::kButtonSpacing);
  EXPECT_EQ(left(WindowButtonType::miniaturize),
            left(WindowButtonType::zoom) - WindowButton::kSide - TitledWindow::kButtonSpacing);
  window.resize(500, 300);
  // Lets pending layout and resize events run before the positions are read again.
  QApplication::processEvents();
  // QRect::right() is left + width - 1, the last column inside, hence the extra 1.
  EXPECT_EQ(button(WindowButtonType::close)->geometry().right(), 500 - TitledWindow::kButtonMargin - 1);
  window.setLayoutDirection(Qt::RightToLeft);
  // Mirrored, close is measured from the left edge, and the other two follow to its right.
  EXPECT_EQ(left(WindowButtonType::close), TitledWindow::kButtonMargin);
  EXPECT_GT(left(WindowButtonType::miniaturize), left(WindowButtonType::zoom));
  EXPECT_EQ(button(WindowButtonType::close)->symbol(), KitSymbol("xmark"));
  EXPECT_EQ(button(WindowButtonType::miniaturize)->symbol(), KitSymbol("minus"));
  EXPECT_EQ(button(WindowButtonType::zoom)->symbol(), KitSymbol("square"));
}

// At rest a symbol on the window's own colour; under the pointer a round
// chip fill behind it; disabled, no fill even under the pointer.
TEST_F(TitledWindowTest, TheHoveredButtonFillsAndADisabledOneStaysPlain) {
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  WindowButton* close = button(WindowButtonType::close);
  const auto palette = kitPalette();
  const Look rest = lookOf(*close);
  // At rest the rim must not show the chip colour; otherwise the lit check below would prove
  // nothing.
  EXPECT_FALSE(near(rest.rim, resolved(palette.chipBG, *close))) << rest.rim.name().toStdString();
  EXPECT_GT(rest.inked, 4);
  hover(close, true);
  ASSERT_TRUE(close->isHovered());
  const Look lit = lookOf(*close);
  EXPECT_TRUE(near(lit.rim, resolved(palette.chipBG, *close))) << lit.rim.name().toStdString();
  EXPECT_GT(lit.inked, 4);
  hover(close, false);
  EXPECT_FALSE(close->isHovered());

  TitledWindow fixed(WindowStyle{.resizable = false});
  fixed.resize(300, 200);
  fixed.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&fixed));
  WindowButton* zoom = fixed.standardWindowButton(WindowButtonType::zoom);
  // A window that cannot be resized has its zoom button disabled, which supplies the disabled
  // case.
  ASSERT_FALSE(zoom->isEnabled());
  const QImage before = zoom->grab().toImage();
  hover(zoom, true);
  // Compares the whole image, so any change caused by the hover fails, not only a fill at the rim.
  EXPECT_EQ(zoom->grab().toImage(), before);
}

TEST_F(TitledWindowTest, ClickingTheButtonsZoomsMinimisesAndClosesTheWindow) {
  bool closed = false;
  window.willClose = [&closed] { closed = true; };
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Taken from the zoom button and used for the other two, which share its size.
  const QPoint centre = button(WindowButtonType::zoom)->rect().center();
  QTest::mouseClick(button(WindowButtonType::zoom), Qt::LeftButton, {}, centre);
  EXPECT_TRUE(window.isMaximized());
  // The second click on zoom must undo the first, since the same button toggles the maximised
  // state.
  QTest::mouseClick(button(WindowButtonType::zoom), Qt::LeftButton, {}, centre);
  EXPECT_FALSE(window.isMaximized());
  QTest::mouseClick(button(WindowButtonType::miniaturize), Qt::LeftButton, {}, centre);
  EXPECT_TRUE(window.isMinimized());
  // Leaves the minimised state first, so that closing is tested from a normal window.
  window.showNormal();
  QTest::mouseClick(button(WindowButtonType::close), Qt::LeftButton, {}, centre);
  EXPECT_TRUE(closed);
  EXPECT_FALSE(window.isVisible());
}

TEST(TitledWindow, OnlyTheEdgesOfAResizableWindowInItsNormalStateResize) {
  struct Case {
    const char* name;
    QPoint position;
    Qt::Edges edges;
  };
  // Positions count from 0, so in a window of 400 by 300 the last pixel is (399, 299). The point
  // at x = 397 shows that the right edge is a band several pixels wide, while y = 10 in the title
  // strip is already past the top one.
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
    EXPECT_EQ(fixed.resizeEdgesAt(c.position), Qt::Edges());
  }
  // The corner (0, 0) gave left and top in the loop above; maximised, the same point gives no
  // edge.
  window.showMaximized();
  EXPECT_EQ(window.resizeEdgesAt({0, 0}), Qt::Edges());
}

}  // namespace
}  // namespace tolv::app
