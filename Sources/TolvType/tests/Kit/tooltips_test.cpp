/*
 * Checks tooltips from placement arithmetic up to the widgets that ask for them. A hover request
 * waits 400 ms on the kit queue and then goes to a shared presenter, which holds at most one
 * panel; clicks and keyboard focus reach the presenter without the wait. Time moves only when a
 * test advances the manual queue, so delays are checked to the millisecond. The waiting request
 * and the presenter outlive a single test, so the fixture has to clear both.
 */
#include <chrono>

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>

#include "Platform/Scheduling/manual_scheduler.h"
#include "TolvCore/Base/l10n.h"
#include "TolvType/Kit/kit_queue.h"
#include "TolvType/Kit/tip_placement.h"
#include "TolvType/Kit/we_hover_tip.h"
#include "TolvType/Kit/we_info_tip.h"
#include "TolvType/Kit/we_tip_bubble.h"
#include "TolvType/Kit/we_tip_presenter.h"
#include "TolvType/Kit/we_tooltip_modifier.h"
#include "TolvType/Kit/we_view_readers.h"

namespace tolv::app {
namespace {

using namespace std::chrono_literals;

TEST(TipPlacement, OpensBelowOrAboveAndStaysInsideTheSides) {
  const QRectF visible(0, 0, 800, 600);
  const QSizeF size(100, 30);
  struct Case {
    const char* name;
    QRectF anchor;
    QPointF origin;
  };
  // A tip is centred on its anchor with a gap of 6: the centre 320 less half of 100 gives 270, and
  // the bottom 120 plus 6 gives 126. At the bottom it would end at 596 + 30 = 626, past 600, so it
  // goes above, at 570 - 6 - 30 = 534. At the sides it keeps 4 points of distance: -40 becomes 4,
  // and 740 becomes 800 - 100 - 4 = 696.
  const Case cases[] = {
      {"below, centred", QRectF(300, 100, 40, 20), QPointF(270, 126)},
      {"near the bottom: above", QRectF(300, 570, 40, 20), QPointF(270, 534)},
      {"near the left edge", QRectF(0, 100, 20, 20), QPointF(4, 126)},
      {"near the right edge", QRectF(780, 100, 20, 20), QPointF(696, 126)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tipPanelFrame(size, c.anchor, visible).topLeft(), c.origin);
  }
  // A tip wider than the area keeps 4 points inside the right edge.
  EXPECT_EQ(tipPanelFrame(QSizeF(900, 30), QRectF(300, 100, 40, 20), visible).left(), 800 - 900 - 4);
  // Without a screen the anchor grown by 400 points is the area.
  EXPECT_EQ(tipPanelFrame(size, QRectF(0, 0, 40, 20), std::nullopt).topLeft(), QPointF(-30, 26));
}

TEST(TipPlacement, WrapsTextAt260Points) {
  // The measured width is rounded up and given 2 points to spare, then limited to 260: 40.2
  // becomes 41 + 2 = 43.
  EXPECT_EQ(tipTextWidth(40.2), 43);
  EXPECT_EQ(tipTextWidth(258), 260);
  EXPECT_EQ(tipTextWidth(500), 260);
}

class TooltipTest : public ::testing::Test {
 protected:
  // The window has to be exposed first, as a tip is refused for an anchor in a hidden window.
  void SetUp() override {
    window.setGeometry(100, 100, 400, 300);
    auto* layout = new QHBoxLayout(&window);
    first = new QPushButton("first");
    second = new QPushButton("second");
    field = new QLineEdit;
    layout->addWidget(first);
    layout->addWidget(second);
    layout->addWidget(field);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  // Withdraws requests that still wait and closes the panel while the window and queue exist;
  // gtest destroys the fixture's members only after this.
  void TearDown() override {
    WeHoverTip::hide(first);
    WeHoverTip::hide(second);
    WeTipPresenter::shared().hide();
    QApplication::processEvents();
  }

  // Null while no tip is up. Ask again after each step rather than keeping the pointer, since
  // hiding and showing can change it.
  QWidget* panel() const { return WeTipPresenter::shared().panel(); }

  platform::ManualScheduler queue;
  ScopedKitQueue scope{queue};
  QWidget window;
  QPushButton* first = nullptr;
  QPushButton* second = nullptr;
  QLineEdit* field = nullptr;
};

TEST_F(TooltipTest, HoverTipShowsOnceAfterItsDelay) {
  WeHoverTip::show("Show all candidates", first, std::nullopt);
  queue.advance(200ms);
  // Asking again on every mouse move neither restarts the delay nor
  // shows twice.
  WeHoverTip::show("Show all candidates", first, std::nullopt);
  // 200 + 199 = 399 ms since the first request. Had the second request restarted the delay, the
  // tip would not appear a millisecond later.
  queue.advance(199ms);
  EXPECT_EQ(panel(), nullptr);
  queue.advance(1ms);
  ASSERT_NE(panel(), nullptr);
  EXPECT_TRUE(panel()->isVisible());
  EXPECT_EQ(panel()->objectName(), "tolv-info-tip");
  EXPECT_EQ(panel()->parentWidget(), &window);
  EXPECT_TRUE(panel()->testAttribute(Qt::WA_TransparentForMouseEvents));
  QWidget* shown = panel();
  WeHoverTip::show("Show all candidates", first, std::nullopt);
  queue.advance(1s);
  EXPECT_EQ(panel(), shown);

  // Below the anchor, 6 points from it, centred on it.
  const QRect anchor(first->mapToGlobal(QPoint()), first->size());
  // Uses top plus height because QRect::bottom() is one less than the real edge.
  EXPECT_EQ(panel()->geometry().top(), anchor.top() + anchor.height() + 6);
  // Both centres are rounded to whole pixels, hence the tolerance.
  EXPECT_NEAR(panel()->geometry().center().x(), anchor.center().x(), 1.5);
}

TEST_F(TooltipTest, ANewRectangleHidesAtOnceAndWaitsAgain) {
  WeHoverTip::show("cell", first, QRectF(0, 0, 10, 10));
  queue.advance(400ms);
  ASSERT_NE(panel(), nullptr);
  // Same text and same anchor, but another rectangle counts as a new target, as when the pointer
  // moves between cells drawn by one widget. The old tip goes at once and the full delay starts
  // over.
  WeHoverTip::show("cell", first, QRectF(10, 0, 10, 10));
  EXPECT_EQ(panel(), nullptr);
  queue.advance(399ms);
  EXPECT_EQ(panel(), nullptr);
  queue.advance(1ms);
  EXPECT_NE(panel(), nullptr);
}

TEST_F(TooltipTest, HidingAnotherAnchorLeavesTheTip) {
  WeHoverTip::show("first tip", first, std::nullopt);
  queue.advance(400ms);
  // Hiding names its anchor, so a late leave from one widget cannot close the tip of another.
  WeHoverTip::hide(second);
  EXPECT_TRUE(WeTipPresenter::shared().isShowing(first));
  WeHoverTip::hide(first);
  EXPECT_EQ(panel(), nullptr);

  // Hiding the waiting anchor withdraws its request.
  WeHoverTip::show("first tip", first, std::nullopt);
  WeHoverTip::hide(first);
  EXPECT_FALSE(WeHoverTip::isWaiting());
  queue.advance(1s);
  EXPECT_EQ(panel(), nullptr);
}

TEST_F(TooltipTest, NothingShowsForAReleasedHiddenOrEmptyRequest) {
  auto* doomed = new QPushButton("doomed", &window);
  doomed->show();
  WeHoverTip::show("tip", doomed, std::nullopt);
  // The request is still waiting when its anchor dies, so it must not reach the deleted button
  // when the delay ends.
  delete doomed;
  queue.advance(1s);
  EXPECT_EQ(panel(), nullptr);

  WeHoverTip::show("", first, std::nullopt);
  queue.advance(1s);
  EXPECT_EQ(panel(), nullptr);

  QWidget hidden;
  auto* inside = new QPushButton("inside", &hidden);
  // Calls the presenter directly, without the delay, so the refusal shown here is the presenter's
  // own.
  WeTipPresenter::shared().show("tip", inside, std::nullopt);
  EXPECT_EQ(panel(), nullptr);
}

TEST_F(TooltipTest, PanelFitsTheMeasuredText) {
  const QString shortText = "Hide";
  WeTipPresenter::shared().show(shortText, first, std::nullopt);
  ASSERT_NE(panel(), nullptr);
  // The 22 points are the 2 to spare in the text width plus 20 of side padding.
  EXPECT_EQ(panel()->width(), std::ceil(WeTipBubble::measuredWidth(shortText)) + 22);
  WeTipPresenter::shared().hide();

  const QString longText = QString("A tip long enough to wrap onto a second line of the bubble ").repeated(3);
  WeTipPresenter::shared().show(longText, first, std::nullopt);
  ASSERT_NE(panel(), nullptr);
  // The text width stops at 260, and 20 points of side padding make 280.
  EXPECT_EQ(panel()->width(), 280);
  const int oneLine = QFontMetrics(WeTipBubble::font(longText)).height();
  EXPECT_GT(panel()->height(), 2 * oneLine + 14);
}

TEST_F(TooltipTest, HidesOnEscapeClicksWheelAndWindowChangesButNotLetters) {
  // The assertion inside returns from the lambda only; after a failure the test itself goes on.
  auto show = [&] {
    WeTipPresenter::shared().show("tip", first, std::nullopt);
    ASSERT_NE(panel(), nullptr);
  };
  field->setFocus();

  show();
  QTest::keyClick(field, Qt::Key_A);
  EXPECT_NE(panel(), nullptr) << "a letter key leaves the tip";
  EXPECT_EQ(field->text(), "a");

  // Escape hides the tip and still reaches the focused control.
  struct EscapeSpy : QObject {
    int seen = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        ++seen;
      // Returning false lets the event travel on. The spy sits on the focused field, so it counts
      // Escape only if hiding the tip did not swallow the key.
      return false;
    }
  } spy;
  field->installEventFilter(&spy);
  QTest::keyClick(field, Qt::Key_Escape);
  EXPECT_EQ(panel(), nullptr);
  EXPECT_EQ(spy.seen, 1);

  show();
  QTest::mouseClick(first, Qt::LeftButton);
  EXPECT_NE(panel(), nullptr) << "a click on the anchor leaves the tip";
  // The tip is still up from the click before, so no new show() is needed here.
  QTest::mouseClick(second, Qt::LeftButton);
  EXPECT_EQ(panel(), nullptr);

  show();
  // Only the left button is spared on the anchor; a right click there hides the tip.
  QTest::mouseClick(first, Qt::RightButton);
  EXPECT_EQ(panel(), nullptr);

  show();
  QWheelEvent wheel(QPointF(5, 5), second->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  // The wheel turns over another widget, not the anchor, and still closes the tip.
  QApplication::sendEvent(second, &wheel);
  EXPECT_EQ(panel(), nullptr);

  show();
  // A tip is placed on the screen once, so it would be left behind when its window moves.
  window.move(window.pos() + QPoint(10, 10));
  QApplication::processEvents();
  EXPECT_EQ(panel(), nullptr);

  show();
  window.resize(window.size() + QSize(10, 10));
  QApplication::processEvents();
  EXPECT_EQ(panel(), nullptr);
}

TEST_F(TooltipTest, InfoTipHoverFocusAndClick) {
  // The layout hands the button to the window, which would delete it if the test did not do so
  // below.
  auto* info = new WeInfoTip("What this setting does", 12);
  window.layout()->addWidget(info);
  QApplication::processEvents();

  QEnterEvent enter(QPointF(8, 8), QPointF(8, 8), info->mapToGlobal(QPointF(8, 8)));
  QApplication::sendEvent(info, &enter);
  queue.advance(399ms);
  EXPECT_EQ(panel(), nullptr);
  queue.advance(1ms);
  ASSERT_TRUE(WeTipPresenter::shared().isShowing(info));

  // A click toggles it off and on again, without waiting.
  QTest::mouseClick(info, Qt::LeftButton);
  // The tip was opened by hovering, yet the click closes it: the toggle looks at whether a tip is
  // showing, not at what opened it.
  EXPECT_FALSE(WeTipPresenter::shared().isShowing(info));
  QTest::mouseClick(info, Qt::LeftButton);
  EXPECT_TRUE(WeTipPresenter::shared().isShowing(info));

  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(info, &leave);
  EXPECT_EQ(panel(), nullptr);

  // Keyboard focus shows it at once; losing focus hides it.
  info->setFocus(Qt::TabFocusReason);
  EXPECT_TRUE(WeTipPresenter::shared().isShowing(info));
  field->setFocus();
  EXPECT_EQ(panel(), nullptr);

  // A button that goes away takes its tip with it.
  QApplication::sendEvent(info, &enter);
  delete info;
  queue.advance(1s);
  EXPECT_EQ(panel(), nullptr);
}

TEST_F(TooltipTest, ModifierFollowsHoverAndFocus) {
  WeTooltipModifier::apply(second, "Pin the panel");
  // The tip text doubles as the accessible description, so it can be read without the tip being
  // shown.
  EXPECT_EQ(second->accessibleDescription(), "Pin the panel");

  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), second->mapToGlobal(QPointF(5, 5)));
  QApplication::sendEvent(second, &enter);
  queue.advance(400ms);
  EXPECT_TRUE(WeTipPresenter::shared().isShowing(second));

  // Focus shows it; losing focus hides it even under the pointer.
  second->setFocus();
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(second, &leave);
  EXPECT_TRUE(WeTipPresenter::shared().isShowing(second)) << "kept while focused";
  // Puts the pointer back over the button, so the focus is lost while it is hovered.
  QApplication::sendEvent(second, &enter);
  field->setFocus();
  EXPECT_EQ(panel(), nullptr);
}

TEST_F(TooltipTest, BubbleRunsRightToLeftUnderARightToLeftInterface) {
  core::L10n::apply(core::UiLanguage::ug);
  WeTipBubble rtl("ياردەم", 100);
  // The language changes back before the checks, and the first bubble stays right to left: the
  // direction is taken when a bubble is built. This also leaves Chinese in place for later tests.
  core::L10n::apply(core::UiLanguage::zh);
  WeTipBubble ltr("帮助", 100);
  EXPECT_EQ(rtl.layoutDirection(), Qt::RightToLeft);
  EXPECT_EQ(ltr.layoutDirection(), Qt::LeftToRight);
}

TEST(WeWindowReader, ReportsTheWindowItMovesTo) {
  QWidget first;
  QWidget second;
  std::vector<QWidget*> seen;
  auto* reader = new WeWindowReader([&](QWidget* window) { seen.push_back(window); }, &first);
  reader->setParent(&second);
  reader->setParent(nullptr);
  // The list starts with the second window, so building the reader inside the first one reported
  // nothing. Without a parent it reports null, not itself, although it is then a top-level widget.
  EXPECT_EQ(seen, (std::vector<QWidget*>{&second, nullptr}));
  reader->setParent(&first);
  // Setting a callback reports the current window at once. With the move back to the first window,
  // that makes four reports.
  reader->setOnWindow([&](QWidget* window) { seen.push_back(window); });
  EXPECT_EQ(seen.back(), &first);
  EXPECT_EQ(seen.size(), 4u);
}

}  // namespace
}  // namespace tolv::app
