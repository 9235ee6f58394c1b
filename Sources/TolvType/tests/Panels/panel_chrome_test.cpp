// The panel frame drawn and driven offscreen: the card clips its content to
// the rounded corners with the border on top, the title bar's parts, the
// hairline, the non-activating panel window and the deferred redraw.
#include "TolvType/Panels/panel_chrome.h"

#include <gtest/gtest.h>
#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTest>

#include "TolvCore/Base/l10n.h"
#include "TolvType/Panels/panel_chrome_panel.h"
#include "TolvType/Panels/panel_chrome_window.h"
#include "TolvType/Kit/we_text.h"

namespace tolv::app {
namespace {

class PanelChromeTest : public ::testing::Test {
 protected:
  // The title is compared with the literal "Close", so the process-wide language must be English
  // here; TearDown puts Chinese back for the tests that follow.
  void SetUp() override { core::L10n::apply(core::UiLanguage::en); }
  void TearDown() override { core::L10n::apply(core::UiLanguage::zh); }
};

// A content that paints every pixel of itself opaque red.
QWidget* opaqueContent() {
  auto* content = new QLabel;
  // Without this a label leaves its background to whatever lies behind it, and the red of the
  // palette would not be painted.
  content->setAutoFillBackground(true);
  QPalette palette = content->palette();
  palette.setColor(QPalette::Window, Qt::red);
  content->setPalette(palette);
  return content;
}

// Counts the paints a widget receives.
class PaintCounter final : public QObject {
 public:
  int paints = 0;

 protected:
  // Returning false passes the event on, so the watched widget still paints as usual while it is
  // counted.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

TEST_F(PanelChromeTest, TheCardClipsItsContentToTheCornersAndDrawsTheBorderOverIt) {
  PanelChromeWindow window;
  // The window is given as the parent and deletes the chrome, which is why the raw new needs no
  // matching delete.
  auto* chrome = new PanelChrome("common.close", PanelSurface::card, {}, nullptr, opaqueContent(), &window);
  window.resize(200, 160);
  chrome->resize(window.size());
  QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, so it is cleared first; otherwise the alpha checks at the
  // corners would read leftovers.
  image.fill(Qt::transparent);
  // DrawChildren alone leaves out the window's own background, so a corner pixel with alpha 0
  // shows that the card itself painted nothing there.
  window.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);

  EXPECT_EQ(qAlpha(image.pixel(0, 159)), 0) << "the bottom corner is see-through over the content";
  EXPECT_EQ(qAlpha(image.pixel(199, 159)), 0);
  EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
  EXPECT_EQ(image.pixelColor(100, 100), QColor(Qt::red)) << "the content fills the card";
  // The image is 160 high, so y = 159 is its last row. At x = 100 this is the middle of the bottom
  // edge, far from the corners, where the border must cover the red.
  const QColor edge = image.pixelColor(100, 159);
  EXPECT_NE(edge, QColor(Qt::red)) << "the border lies over the content";
  EXPECT_EQ(edge.alpha(), 255);
}

TEST_F(PanelChromeTest, TheTitleIsAHeadingThatLetsPressesThroughToTheDragArea) {
  PanelChrome chrome("common.close", PanelSurface::content, {}, nullptr, new QWidget);
  chrome.resize(300, 200);
  chrome.show();
  EXPECT_EQ(chrome.titleText()->text(), QStringLiteral("Close"));
  // The title would otherwise take the mouse press itself, and dragging the window by its title
  // would not start.
  EXPECT_TRUE(chrome.titleText()->testAttribute(Qt::WA_TransparentForMouseEvents));
  auto* element = QAccessible::queryAccessibleInterface(chrome.titleText());
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(element->role(), QAccessible::Heading);
  EXPECT_EQ(chrome.content()->y(), PanelChrome::kTitleBarHeight);
  EXPECT_EQ(chrome.content()->height(), 200 - PanelChrome::kTitleBarHeight);
  // 150 is half of the width of 300, so the button is in the right half, as expected for a
  // left-to-right language.
  EXPECT_GT(chrome.closeButton()->x(), 150);

  core::L10n::apply(core::UiLanguage::zh);
  // The event is sent directly and handled before sendEvent returns, so the new title can be
  // compared on the next line.
  QEvent change(QEvent::LanguageChange);
  QApplication::sendEvent(&chrome, &change);
  EXPECT_EQ(chrome.titleText()->text(), QString::fromStdString(core::L10n::t("common.close")));
}

TEST_F(PanelChromeTest, AHairlineIsOnePointAcrossItsAxis) {
  PanelHairline horizontal(Qt::Horizontal);
  PanelHairline vertical(Qt::Vertical);
  // Equal minimum and maximum fix the thickness at 1, while the expanding policy lets a layout
  // stretch the line along its length.
  EXPECT_EQ(horizontal.minimumHeight(), 1);
  EXPECT_EQ(horizontal.maximumHeight(), 1);
  EXPECT_EQ(vertical.minimumWidth(), 1);
  EXPECT_EQ(vertical.maximumWidth(), 1);
  EXPECT_EQ(horizontal.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
  EXPECT_EQ(vertical.sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
}

TEST_F(PanelChromeTest, APanelComesToTheFrontAsAToolWindowShownWithoutActivation) {
  PanelChromePanel panel;
  panel.resize(120, 80);
  panel.orderFrontRegardless();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  EXPECT_TRUE(panel.isVisible());
  // The offscreen platform activates every window it shows; a desktop
  // honours these.
  EXPECT_TRUE(panel.testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_TRUE(panel.windowFlags().testFlag(Qt::Tool)) << "never the client's main window";
  EXPECT_TRUE(panel.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(panel.windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(panel.testAttribute(Qt::WA_TranslucentBackground));
  panel.close();
  EXPECT_FALSE(panel.isVisible());
  // The panel lives on the stack here, so deletion on close would free memory that was never
  // allocated with new. It also means that a closed panel can be shown again.
  EXPECT_FALSE(panel.testAttribute(Qt::WA_DeleteOnClose));
}

TEST_F(PanelChromeTest, TheShadowRefreshRedrawsTheWindowOnTheNextTurnAndNothingOnceItIsGone) {
  PanelChromeWindow window;
  window.resize(100, 100);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // The paints caused by showing the window are worked off before the filter goes in, so the count
  // starts from the refresh alone.
  QApplication::processEvents();
  PaintCounter counter;
  window.installEventFilter(&counter);
  PanelChromeMetrics::refreshShadow(window);
  EXPECT_EQ(counter.paints, 0) << "not before the layout has settled";
  QApplication::processEvents();
  // The deferred call may itself just queue a paint, which a second pass then delivers. The count
  // is checked as at least 1 because Qt is free to merge or repeat paints.
  QApplication::processEvents();
  EXPECT_GE(counter.paints, 1);

  auto* gone = new PanelChromePanel;
  PanelChromeMetrics::refreshShadow(*gone);
  // The panel is deleted while its redraw is still waiting, so the deferred call has to notice
  // that its target no longer exists.
  delete gone;
  QApplication::processEvents();  // the dropped redraw must not touch it
}

}  // namespace
}  // namespace tolv::app
