/*
 * Checks the voice panel against a bare model, without a controller. The status text and panel
 * width are computed from the model alone, while the other checks build a view, change the model's
 * phase, status or error action and read the resulting widgets. The view follows its model after
 * construction, so several tests alter the model while the view exists. English is applied first
 * because the expected texts are English.
 */
#include "TolvType/Voice/voice_panel_view.h"

#include <cmath>
#include <string>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include "TolvCore/Base/l10n.h"
#include "TolvCore/Catalogs/hud_style.h"
#include "TolvCore/tests/settings_fixture.h"
#include "TolvType/Hud/hud_text.h"
#include "TolvType/Hud/voice_waveform.h"
#include "TolvType/Kit/Mongol/mongol_vertical_paragraph.h"
#include "TolvType/Voice/hold_to_talk_control.h"
#include "TolvType/Voice/voice_panel_model.h"

namespace tolv::app::testing {
namespace {

using Phase = VoiceModel::Phase;

class VoicePanelViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::testing::installBuildBundle();
    core::L10n::apply(core::UiLanguage::en);
  }
  // The language is process-wide, so it is put back for other tests.
  void TearDown() override { core::L10n::apply(core::UiLanguage::zh); }
};

// The model's own status shows in the ready and completed phases; recording and finishing have
// fixed texts. A failure shows the panel's title here, because its message goes into the error row
// below.
TEST_F(VoicePanelViewTest, TheStatusLineFollowsThePhase) {
  VoiceModel model;
  model.setStatus("Signed out");
  const std::pair<Phase, std::string> cases[] = {
      {Phase::ready, "Signed out"},   {Phase::recording, "Recording"},  {Phase::finishing, "Finishing…"},
      {Phase::failed, "Voice Input"}, {Phase::completed, "Signed out"},
  };
  for (const auto& [phase, text] : cases) {
    model.setPhase(phase);
    EXPECT_EQ(VoicePanelView::status(model), text) << static_cast<int>(phase);
  }
}

// Within each phase's bounds the panel is as wide as its status line needs
// beside the indicator and the buttons: the status shows whole, in every
// interface language, as long as the bound allows.
TEST_F(VoicePanelViewTest, TheWidthKeepsWithinThePhasesBoundsAndShowsTheStatusWhole) {
  struct Case {
    Phase phase;
    std::string status;  // shown only in the ready and completed phases
    qreal least;
    qreal most;
  };
  // Far wider than the panel may get, to reach the upper bound. In the failed case it must not
  // widen the status line, which shows the title there.
  const std::string longStatus(200, 'w');
  const Case cases[] = {
      {Phase::recording, "", 220, 320}, {Phase::finishing, "", 170, 320},      {Phase::ready, "", 280, 360},
      {Phase::completed, "", 280, 360}, {Phase::failed, longStatus, 280, 360},
  };
  for (const auto language : {core::UiLanguage::zh, core::UiLanguage::en, core::UiLanguage::mnCyrl}) {
    core::L10n::apply(language);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(static_cast<int>(c.phase)) + " in " +
                   std::to_string(static_cast<int>(language)));
      VoiceModel model;
      model.setStatus(c.status);
      model.setPhase(c.phase);
      // Measured with the text and font size the panel uses, and rounded up because widgets have
      // whole-pixel widths.
      const qreal measured =
          std::ceil(HudText(VoicePanelView::status(model), core::HudStyle::shared().typography.size)
                        .measuredSize()
                        .width());
      const qreal width = VoicePanelView::panelWidth(model);
      EXPECT_GE(width, c.least);
      EXPECT_LE(width, c.most);
      VoicePanelView view(model, {}, false);
      view.show();
      // Lets the layout run, as the status line has its real width only afterwards.
      QApplication::processEvents();
      // At the upper bound the text may be cut, so its full width is required only of a narrower
      // panel.
      if (width < c.most) {
        EXPECT_GE(view.statusLine()->width(), measured);
      }
    }
  }
  core::L10n::apply(core::UiLanguage::en);
  VoiceModel model;
  model.setStatus(longStatus);
  EXPECT_EQ(VoicePanelView::panelWidth(model), 360) << "a long status gives the most";
  model.setPhase(Phase::completed);
  EXPECT_EQ(VoicePanelView::panelWidth(model), 360);
}

TEST_F(VoicePanelViewTest, EachPhaseOffersItsButtonsAndIndicator) {
  // One row for each state: a ready panel in a click session keeps the 96-pixel button area but
  // hides the hold button, and in the finishing phase the hold button counts as visible although
  // its area has no width.
  struct Case {
    Phase phase;
    bool clickActive;
    int buttonWidth;  // < 0: the stop button's side
    bool hold;
    bool holdTouchable;
    bool stop;
    bool bars;
    bool errorRow;
  };
  const Case cases[] = {
      {Phase::ready, false, 96, true, true, false, false, false},
      {Phase::ready, true, 96, false, false, false, false, false},
      {Phase::recording, false, -1, true, false, true, true, false},
      {Phase::finishing, false, 0, true, false, false, false, false},
      {Phase::failed, false, 0, false, false, false, false, true},
      {Phase::completed, false, 0, false, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.phase)) + (c.clickActive ? " click" : ""));
    VoiceModel model;
    model.setClickActive(c.clickActive);
    model.setPhase(c.phase);
    VoicePanelView view(model, {}, false);
    // A child widget reports itself visible only once its window is shown.
    view.show();
    // A negative width stands for the stop button's own width, which is read from the view.
    const int expectedWidth = c.buttonWidth < 0 ? view.stopButton()->width() : c.buttonWidth;
    EXPECT_EQ(view.buttonArea()->width(), expectedWidth);
    EXPECT_EQ(view.holdControl()->isVisible(), c.hold);
    // Visible is not enough to be pressed: the control must also accept the mouse and have some
    // width. While recording it stays visible but cannot be touched, as the stop button takes its
    // place.
    EXPECT_EQ(c.hold && !view.holdControl()->testAttribute(Qt::WA_TransparentForMouseEvents) &&
                  view.holdControl()->width() > 0,
              c.holdTouchable);
    EXPECT_EQ(view.holdControl()->isEnabled(), c.phase != Phase::finishing);
    EXPECT_EQ(view.stopButton()->isVisible(), c.stop);
    EXPECT_EQ(view.waveform()->isVisible(), c.bars);
    EXPECT_EQ(view.errorRow()->isVisible(), c.errorRow);
    EXPECT_TRUE(view.closeButton()->isVisible());
    EXPECT_EQ(view.width(), static_cast<int>(VoicePanelView::panelWidth(model)));
  }
}

TEST_F(VoicePanelViewTest, TheFailureRowShowsTheMessageAndTheSignInActionFor401) {
  int actions = 0;
  VoiceModel model;
  // Built before the failure is set, so the row has to appear through the model's changes.
  VoicePanelView view(model, {.onErrorAction = [&actions] { ++actions; }}, false);
  model.setStatus("Signed out");
  model.setErrorAction(core::AiErrorAction::reLogin);
  model.setPhase(Phase::failed);
  ASSERT_NE(view.errorActionButton(), nullptr);
  static_cast<QAbstractButton*>(view.errorActionButton())->click();
  EXPECT_EQ(actions, 1);

  model.setErrorAction(core::AiErrorAction::retryOnly);
  // The button and message are asked for again after each change, because the row replaces its
  // widgets: the button goes away, and the message turns from a label into a vertical paragraph.
  EXPECT_EQ(view.errorActionButton(), nullptr) << "retrying needs no button";
  ASSERT_NE(view.errorMessage(), nullptr);
  EXPECT_NE(dynamic_cast<QLabel*>(view.errorMessage()), nullptr);

  model.setStatus("ᠮᠣᠩᠭᠣᠯ ᠪᠢᠴᠢᠭ");
  const auto* vertical = dynamic_cast<MongolVerticalParagraph*>(view.errorMessage());
  ASSERT_NE(vertical, nullptr) << "traditional Mongolian is laid out in columns";
  EXPECT_LE(vertical->height(), 160 + 12);
}

// The cancel generation rises when a session fails under a held button. The release that follows
// belongs to the ended session and must not report a stop.
TEST_F(VoicePanelViewTest, ANewGenerationVoidsAHeldPressOfTheHoldButton) {
  int stops = 0;
  VoiceModel model;
  VoicePanelView view(model, {.onStop = [&stops] { ++stops; }}, false);
  view.show();
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(view.holdControl(), &press);
  // Without this check the test would also pass if the press had not registered at all.
  ASSERT_TRUE(view.holdControl()->isPressed());
  model.bumpCancelGeneration();
  EXPECT_FALSE(view.holdControl()->isPressed());
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(view.holdControl(), &release);
  EXPECT_EQ(stops, 0);
}

}  // namespace
}  // namespace tolv::app::testing
