/*
 * Drives a HintBar through a hand-moved clock, two made-up screens and a made-up pointer, so that
 * timing and placement come out the same on each run. A flash puts text and a symbol on the pill,
 * sizes and places the panel, and starts the time after which it fades out. The tests then read
 * the pill and the panel, or move the clock on and read them again. The screens, the pointer and
 * the clock belong to the fixture and have to outlive the bar.
 */
#include "TolvType/Hud/hint_bar.h"

#include <gtest/gtest.h>
#include <QEvent>
#include <QWidget>

#include "Platform/Scheduling/manual_scheduler.h"
#include "TolvCore/Catalogs/hud_style.h"
#include "TolvCore/tests/settings_fixture.h"
#include "TolvType/Hud/hud_text.h"
#include "TolvType/Hud/language_hint_pill.h"

namespace tolv::app {
namespace {

using namespace std::chrono_literals;
using core::SettingsKey;

// Counts how often a window was ordered out.
class HideCounter final : public QObject {
 public:
  // Returning false lets the event go on to the panel, so that counting does not change how it
  // hides.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Hide) ++hides;
    return false;
  }
  int hides = 0;
};

class HintBarTest : public core::testing::SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    // The HUD style comes from the bundle's resources.
    core::testing::installBuildBundle();
    // The lambdas read the members at the time of the call, so a test may change the screens or
    // the pointer after the bar is made.
    HintBar::Environment environment{{[this] { return screens; }, [this] { return mouse; }}, {&clock}};
    bar = std::make_unique<HintBar>(*settings, environment);
  }
  void TearDown() override {
    // The bar goes first, because it was made with the settings that the base class takes down
    // next.
    bar.reset();
    SettingsTest::TearDown();
  }
  const core::HudStyle& style() const { return core::HudStyle::shared(); }

  std::vector<CandidatePanel::Screen> screens{{{0, 0, 1920, 1080}, {0, 25, 1920, 1000}},
                                              {{1920, 0, 1000, 800}, {1920, 0, 1000, 800}}};
  // This point is on the second screen, whose x range runs from 1920 to 2920.
  QPointF mouse{2400, 100};
  platform::ManualScheduler clock;
  std::unique_ptr<HintBar> bar;
};

TEST_F(HintBarTest, LanguageHintsFollowTheSwitchWhileOtherHintsAlwaysShow) {
  bar->flashLanguage(core::Language::latin, std::nullopt);
  EXPECT_EQ(bar->pill()->text(), "英文 ABC");
  EXPECT_EQ(bar->pill()->symbol(), KitSymbol("keyboard"));
  bar->flashLanguage(core::Language::ug, std::nullopt);
  EXPECT_EQ(bar->pill()->text(), core::displayName(core::Language::ug));
  EXPECT_EQ(bar->pill()->symbol(), KitSymbol("globe"));
  EXPECT_EQ(bar->presentation(), 2u);

  settings->set(SettingsKey::switchHud, false);
  bar->flashLanguage(core::Language::zh, std::nullopt);
  // With the switch off, the count stays at 2 and the pill keeps the Uyghur text: a suppressed
  // language hint leaves the one before it untouched.
  EXPECT_EQ(bar->presentation(), 2u);
  EXPECT_EQ(bar->pill()->text(), core::displayName(core::Language::ug));
  bar->flash("中文标点", std::nullopt, std::nullopt);
  EXPECT_EQ(bar->pill()->text(), "中文标点");
  EXPECT_EQ(bar->pill()->symbol(), std::nullopt);
  EXPECT_TRUE(bar->panel()->isVisible());
}

TEST_F(HintBarTest, ThePillIsBetween72And360PointsWide) {
  bar->flash("A", std::nullopt, std::nullopt);
  EXPECT_LT(bar->pill()->fittingWidth(), 72);
  EXPECT_EQ(HintBar::size(*bar->pill()), QSizeF(72, style().language.height));
  // One second is past the entrance motion but short of the 1.2 s after which the hint begins to
  // leave, so the panel has its final size here.
  clock.advance(1s);
  EXPECT_EQ(bar->panel()->size(), QSize(72, static_cast<int>(style().language.height)));

  bar->flash(std::string(120, 'W'), KitSymbol("globe"), std::nullopt);
  EXPECT_GT(bar->pill()->fittingWidth(), 360);
  EXPECT_EQ(HintBar::size(*bar->pill()).width(), 360);
  clock.advance(1s);
  EXPECT_EQ(bar->panel()->width(), 360);
  // The text is cut off at the pill's inset.
  const auto& text = bar->pill()->textView();
  // The right() of a Qt integer rectangle is one less than left plus width, hence the + 1. The 0.5
  // allows for rounding to whole pixels.
  EXPECT_LE(text.geometry().right() + 1, 360 - style().language.inset + 0.5);

  bar->flash("Tibetan", KitSymbol("globe"), std::nullopt);
  const double fitting = bar->pill()->fittingWidth();
  ASSERT_GT(fitting, 72);
  // Between the two bounds the width is the fitting width rounded up, so that the last fraction of
  // a point is not cut off.
  EXPECT_EQ(HintBar::size(*bar->pill()).width(), std::ceil(fitting));
}

TEST_F(HintBarTest, AMongolianHintIsAsTallAsItsColumnsPlus20) {
  bar->flash("ᠮᠣᠩᠭᠣᠯ ᠪᠢᠴᠢᠭ", KitSymbol("globe"), std::nullopt);
  const auto& text = bar->pill()->textView();
  EXPECT_FALSE(text.columns().empty());
  EXPECT_EQ(HintBar::size(*bar->pill()).height(), text.measuredSize().height() + 20);
  EXPECT_NE(HintBar::size(*bar->pill()).height(), style().language.height);
}

TEST_F(HintBarTest, HintsInQuickSuccessionShowTheLastAndHideOnce) {
  HideCounter counter;
  bar->flash("one", std::nullopt, std::nullopt);
  bar->panel()->installEventFilter(&counter);
  clock.advance(400ms);
  bar->flash("two", std::nullopt, std::nullopt);
  clock.advance(400ms);
  bar->flash("three", std::nullopt, std::nullopt);
  EXPECT_EQ(bar->pill()->text(), "three");
  // The hints came at 0, 400 and 800 ms, and this is 1999 ms. The first two would have begun to
  // leave at 1200 and 1600 ms, so a panel that is still opaque shows that each new hint replaced
  // the earlier deadline.
  clock.advance(1199ms);
  EXPECT_TRUE(bar->panel()->isVisible()) << "1.2 s after the last hint";
  EXPECT_EQ(bar->panel()->windowOpacity(), 1);
  // The last millisecond starts the fade-out, and the 20 ms leave room for its final frame.
  clock.advance(1ms + std::chrono::milliseconds(static_cast<int>(style().motion.exitMs)) + 20ms);
  EXPECT_FALSE(bar->panel()->isVisible());
  EXPECT_EQ(counter.hides, 1);
  EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST_F(HintBarTest, AHintDuringTheFadeOutStaysOnScreen) {
  bar->flash("one", std::nullopt, std::nullopt);
  // Stops half way through the fade-out, where the panel is still visible but no longer opaque.
  clock.advance(1200ms + std::chrono::milliseconds(static_cast<int>(style().motion.exitMs / 2)));
  ASSERT_TRUE(bar->panel()->isVisible());
  ASSERT_LT(bar->panel()->windowOpacity(), 1);
  bar->flash("two", std::nullopt, std::nullopt);
  // This is past the end of the first hint's fade-out, which must not hide the second hint.
  // Another 1000 ms passes the second hint's own 1.2 s and its fade.
  clock.advance(1000ms);
  EXPECT_TRUE(bar->panel()->isVisible());
  EXPECT_EQ(bar->panel()->windowOpacity(), 1);
  clock.advance(1000ms);
  EXPECT_FALSE(bar->panel()->isVisible());
}

TEST_F(HintBarTest, AnEmptyAnchorAtTheOriginMeansTheBottomOfThePointersScreen) {
  const QSizeF size(100, 36);
  // The second screen: visible 1920,0 1000×800; bottom edge 18 % above its
  // bottom.
  const QRect expected(2420 - 50, static_cast<int>(std::lround(800 - 0.18 * 800 - 36)), 100, 36);
  // Worked out, the middle of the screen is 1920 + 500 = 2420, which puts the left edge at 2370.
  // The top is 800 - 144 - 36 = 620.
  EXPECT_EQ(bar->frame(size, std::nullopt), expected);
  EXPECT_EQ(bar->frame(size, QRectF(0, 0, 0, 0)), expected);
  // A caret of no size away from the origin is a caret: 4 points below it.
  EXPECT_EQ(bar->frame(size, QRectF(300, 200, 0, 0)), QRect(300, 204, 100, 36));
  // The top is 200 + 18 + 4 = 222. For the caret at 1010 below, the hint would end at 1010 + 14 +
  // 4 + 36 = 1064, past the visible bottom at 1025, so it goes above, at 970.
  EXPECT_EQ(bar->frame(size, QRectF(300, 200, 2, 18)), QRect(300, 222, 100, 36));
  // No room below the caret: above it.
  EXPECT_EQ(bar->frame(size, QRectF(300, 1010, 2, 14)), QRect(300, 1010 - 4 - 36, 100, 36));
  bar->flash("hint", std::nullopt, QRectF(0, 0, 0, 0));
  clock.advance(1s);
  // The real panel has another size than 100×36, but keeps the same middle at 2420 and the same
  // bottom edge at 656.
  EXPECT_EQ(bar->panel()->pos(),
            QPoint(2420 - 50 + 50 - bar->panel()->width() / 2, expected.y() + 36 - bar->panel()->height()));
}

TEST_F(HintBarTest, ThePanelTakesTheChosenAppearance) {
  settings->set(SettingsKey::appearance, core::AppearanceMode::dark);
  bar->flash("dark", std::nullopt, std::nullopt);
  EXPECT_EQ(bar->panel()->palette().color(QPalette::Window), QColor(0x1E, 0x1E, 0x1E));
  settings->set(SettingsKey::appearance, core::AppearanceMode::light);
  // The panel is still up from the dark hint, so the appearance has to be taken anew at each
  // flash, not just when the panel is made.
  bar->flash("light", std::nullopt, std::nullopt);
  EXPECT_EQ(bar->panel()->palette().color(QPalette::Window), QColor(0xEC, 0xEC, 0xEC));
  EXPECT_TRUE(bar->panel()->testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_TRUE(bar->panel()->windowFlags().testFlag(Qt::WindowTransparentForInput));
}

}  // namespace
}  // namespace tolv::app
