/*
 * Checks the HUD's motion, text measuring and waveform without waiting for real time.
 * HudPresentation works on a plain QWidget: show and hide set a starting state at once, and frames
 * on the manual clock carry opacity and geometry to their end. The tests look at the start, about
 * half way and after the end, where no frame may be left pending. HudText and VoiceWaveform are
 * measured directly against numbers from the shared HUD style, so the build's bundle has to be
 * installed before a test reads that style.
 */
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>
#include <QWidget>

#include "Platform/Scheduling/manual_scheduler.h"
#include "TolvCore/Catalogs/hud_style.h"
#include "TolvCore/tests/settings_fixture.h"
#include "TolvType/Hud/hud_presentation.h"
#include "TolvType/Hud/hud_text.h"
#include "TolvType/Hud/voice_waveform.h"

namespace tolv::app {
namespace {

using namespace std::chrono_literals;

class HudViewsTest : public ::testing::Test {
 protected:
  // Runs once before the suite's first test. Fixtures that derive from this one get it too.
  static void SetUpTestSuite() { core::testing::installBuildBundle(); }
  static const core::HudStyle& style() { return core::HudStyle::shared(); }
};

class HudPresentationTest : public HudViewsTest {
 protected:
  void SetUp() override {
    panel.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    panel.setAttribute(Qt::WA_ShowWithoutActivating);
  }
  // The result points at this fixture's clock and reads reduceMotion when asked, so a test can set
  // the flag after SetUp.
  HudPresentation::Environment environment() {
    return {&clock, [this] { return reduceMotion; }};
  }
  std::chrono::milliseconds enter() const {
    return std::chrono::milliseconds(static_cast<int>(style().motion.enterMs));
  }
  std::chrono::milliseconds exit() const {
    return std::chrono::milliseconds(static_cast<int>(style().motion.exitMs));
  }

  platform::ManualScheduler clock;
  QWidget panel;
  bool reduceMotion = false;
  const QRect target{400, 300, 120, 36};
};

TEST_F(HudPresentationTest, AHiddenPanelRisesIntoPlaceWhileFadingIn) {
  HudPresentation::show(panel, target, environment());
  EXPECT_TRUE(panel.isVisible());
  EXPECT_EQ(panel.windowOpacity(), 0);
  EXPECT_EQ(panel.geometry(), target.translated(0, static_cast<int>(style().motion.offset)))
      << "starts lower";
  clock.advance(enter() / 2);
  EXPECT_GT(panel.windowOpacity(), 0.5) << "eases out: more than half way at half time";
  EXPECT_LT(panel.windowOpacity(), 1);
  // Together with the half before, this is one and a half times the entrance, so the last frame
  // has surely run.
  clock.advance(enter());
  EXPECT_EQ(panel.windowOpacity(), 1);
  EXPECT_EQ(panel.geometry(), target);
  EXPECT_EQ(clock.pendingCount(), 0u) << "no frames after the end";
}

TEST_F(HudPresentationTest, WithReducedMotionAHiddenPanelFadesInWithoutMoving) {
  reduceMotion = true;
  HudPresentation::show(panel, target, environment());
  EXPECT_EQ(panel.geometry(), target);
  clock.advance(enter() / 2);
  EXPECT_EQ(panel.geometry(), target);
  clock.advance(enter());
  EXPECT_EQ(panel.windowOpacity(), 1);
}

TEST_F(HudPresentationTest, AVisiblePanelGlidesToANewFrameWithoutTurningTransparent) {
  HudPresentation::show(panel, target, environment());
  // The first show has to finish, so that the second one meets a panel that is visible, opaque and
  // at rest.
  clock.advance(enter() * 2);
  const QRect next = target.translated(200, -100);
  HudPresentation::show(panel, next, environment());
  EXPECT_EQ(panel.windowOpacity(), 1);
  // The glide starts from where the panel stands. The new frame is reached only as the clock
  // moves.
  EXPECT_EQ(panel.geometry(), target);
  clock.advance(enter() / 2);
  EXPECT_EQ(panel.windowOpacity(), 1);
  EXPECT_NE(panel.geometry(), target);
  EXPECT_NE(panel.geometry(), next);
  clock.advance(enter());
  EXPECT_EQ(panel.geometry(), next);
}

// The callback is asked whether the panel may be ordered out once it has faded. When it says no,
// the opacity still reaches 0 but the window stays visible, so that a newer owner of the panel
// does not lose it.
TEST_F(HudPresentationTest, HideOrdersOutOnlyWhileTheCallerIsStillCurrent) {
  for (const bool current : {true, false}) {
    SCOPED_TRACE(current);
    HudPresentation::show(panel, target, environment());
    clock.advance(enter() * 2);
    HudPresentation::hide(
        panel, [current] { return current; }, environment());
    clock.advance(exit() / 2);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_GT(panel.windowOpacity(), 0.5) << "eases in: less than half faded at half time";
    EXPECT_LT(panel.windowOpacity(), 1);
    clock.advance(exit());
    EXPECT_EQ(panel.windowOpacity(), 0);
    EXPECT_EQ(panel.isVisible(), !current);
    // Leaves the panel hidden whichever case ran, because a show on a visible panel would glide
    // instead of fading in.
    panel.hide();
  }
}

TEST_F(HudPresentationTest, AShowDuringAFadeOutWinsFromThePresentOpacity) {
  HudPresentation::show(panel, target, environment());
  clock.advance(enter() * 2);
  HudPresentation::hide(
      panel, [] { return true; }, environment());
  clock.advance(exit() / 2);
  const double faded = panel.windowOpacity();
  ASSERT_GT(faded, 0);
  ASSERT_LT(faded, 1);
  HudPresentation::show(panel, target, environment());
  EXPECT_EQ(panel.windowOpacity(), faded) << "no jump back to transparent";
  EXPECT_EQ(panel.geometry(), target) << "a visible panel does not drop";
  // The hide callback would still answer true, so a panel that stays visible for this long shows
  // that the later show itself called off the fade-out.
  clock.advance(exit() * 4);
  EXPECT_TRUE(panel.isVisible());
  EXPECT_EQ(panel.windowOpacity(), 1);
}

TEST_F(HudViewsTest, MongolianTextIsMeasuredInColumnsOfAtLeast92Points) {
  constexpr double kSize = 15;
  const HudText word("ᠮᠣᠩᠭᠣᠯ", kSize);
  EXPECT_EQ(word.columnHeight(), 92);
  EXPECT_EQ(word.columns().size(), 1u);
  // One column is the size plus 8 wide, here 23, and the column height plus 6 tall, here 92 + 6 =
  // 98.
  EXPECT_EQ(word.measuredSize(), QSizeF(kSize + 8, 98));

  const HudText sentence("ᠮᠣᠩᠭᠣᠯ ᠪᠢᠴᠢᠭ ᠤᠨ ᠰᠤᠷᠭᠠᠭᠤᠯᠢ ᠳᠤ ᠰᠠᠶᠢᠨ ᠪᠠᠶᠢᠨ᠎ᠠ ᠤᠤ ᠮᠣᠩᠭᠣᠯ ᠪᠢᠴᠢᠭ ᠤᠨ ᠰᠤᠷᠭᠠᠭᠤᠯᠢ", kSize);
  const auto columns = static_cast<double>(sentence.columns().size());
  ASSERT_GT(columns, 1);
  EXPECT_GE(sentence.columnHeight(), 92);
  // Each column takes 15 + 12 = 27 points, less 4 at the end: three columns give 77. One column
  // would give 23, which agrees with the single word above.
  EXPECT_EQ(sentence.measuredSize(), QSizeF((kSize + 12) * columns - 4, sentence.columnHeight() + 6));

  // One long word sets the column length.
  const HudText longWord("ᠰᠤᠷᠭᠠᠭᠤᠯᠢᠰᠤᠷᠭᠠᠭᠤᠯᠢᠰᠤᠷᠭᠠᠭᠤᠯᠢᠰᠤᠷᠭᠠᠭᠤᠯᠢ ᠳᠤ", kSize);
  EXPECT_GT(longWord.columnHeight(), 92);
}

TEST_F(HudViewsTest, OtherTextIsMeasuredOnOneLine) {
  const HudText shortText("ABC", 15);
  const HudText longText(std::string(200, 'W'), 15);
  EXPECT_TRUE(shortText.columns().empty());
  EXPECT_EQ(longText.measuredSize().height(), shortText.measuredSize().height());
  // The text is 200 letters against 3, so a factor of 50 leaves room for differing letter widths
  // while still ruling out a line break or a limit on the width.
  EXPECT_GT(longText.measuredSize().width(), 50 * shortText.measuredSize().width());
  EXPECT_FALSE(HudText::isTraditionalMongolian("中文 ئۇيغۇرچە ABC"));
  // One Mongolian letter is enough, even after Latin text. The next case lies outside the Basic
  // Multilingual Plane, so it takes two UTF-16 units and a check of single units would miss it.
  EXPECT_TRUE(HudText::isTraditionalMongolian("A\u1820"));
  EXPECT_TRUE(HudText::isTraditionalMongolian("\U00011660"));
}

TEST_F(HudViewsTest, WaveformBarsFollowTheLevelsWithinTheirBounds) {
  const auto& recording = style().recording;
  VoiceWaveform waveform({0, 0.5, 1, 2, -1, 0.25, std::numeric_limits<double>::quiet_NaN()}, false);
  waveform.resize(waveform.sizeHint());
  const auto bars = waveform.bars();
  ASSERT_EQ(bars.size(), 7u);
  const double full = recording.waveformHeight;
  // Levels are held between 0 and 1 and a bar is never lower than 2: the level 2 draws as full
  // height, while -1 and NaN draw as 2.
  const std::vector<double> heights{2, full / 2, full, full, 2, std::max(2.0, full / 4), 2};
  for (std::size_t i = 0; i < bars.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_DOUBLE_EQ(bars[i].height(), heights[i]);
    // The 12 is what the six gaps between seven bars take up together.
    EXPECT_DOUBLE_EQ(bars[i].width(), (recording.waveformWidth - 12) / 7);
    EXPECT_NEAR(bars[i].center().y(), waveform.height() / 2.0, 1e-9);
  }
  // Seven bars fill the width exactly.
  EXPECT_NEAR(bars.front().left(), (waveform.width() - recording.waveformWidth) / 2, 1e-9);
  EXPECT_NEAR(bars.back().right(), (waveform.width() + recording.waveformWidth) / 2, 1e-9);
  waveform.setLevels({});
  EXPECT_TRUE(waveform.bars().empty());
}

TEST_F(HudViewsTest, WaveformLevelsGlideOverATenthOfASecond) {
  const double full = style().recording.waveformHeight;
  platform::ManualScheduler clock;
  VoiceWaveform waveform({0, 1}, false);
  waveform.resize(waveform.sizeHint());
  // The clock is set before the new levels, so that the change runs on the test's time.
  waveform.setClock(&clock);
  waveform.setLevels({1, 2});
  EXPECT_DOUBLE_EQ(waveform.bars()[0].height(), 2) << "starts from the shown level";
  clock.advance(48ms);
  const double halfway = waveform.bars()[0].height();
  EXPECT_GT(halfway, full / 2) << "eases out";
  EXPECT_LT(halfway, full);
  // This bar goes from 1 to 2, and since both draw as 1 it stands still at full height.
  EXPECT_DOUBLE_EQ(waveform.bars()[1].height(), full) << "a level above 1 draws as 1";
  clock.advance(70ms);  // the first frame at or past 0.1 s
  EXPECT_DOUBLE_EQ(waveform.bars()[0].height(), full);
  EXPECT_EQ(clock.pendingCount(), 0u);
  // Another number of bars shows at once.
  waveform.setLevels({0.5});
  // With two bars before and one now there is no old level to glide from for each bar, so half
  // height shows without moving the clock.
  EXPECT_DOUBLE_EQ(waveform.bars()[0].height(), full / 2);
}

// The second argument is the choice on reduced motion: false shows bars even when the desktop
// reduces motion, and true hides them. Without a choice the desktop's answer decides, and without
// a desktop callback the bars show.
TEST_F(HudViewsTest, WaveformMotionChoiceOverridesTheDesktop) {
  const auto desktopReduces = [] { return true; };
  EXPECT_TRUE(VoiceWaveform({0.5}, false, desktopReduces).showsBars());
  EXPECT_FALSE(VoiceWaveform({0.5}, true).showsBars());
  EXPECT_FALSE(VoiceWaveform({0.5}, std::nullopt, desktopReduces).showsBars());
  EXPECT_TRUE(VoiceWaveform({0.5}, std::nullopt).showsBars());
}

}  // namespace
}  // namespace tolv::app
