/*
 * Drives NativeVoiceHoldControl with synthetic mouse events and counts how often the host's start
 * and stop callbacks run. VoiceHoldControl holds the host's settings: make builds the widget from
 * them, and apply carries later changes over to it. The events bear timestamps chosen by the test,
 * so whether a release belongs to a press does not depend on real time. A second fixture checks
 * the hint text against the settings.
 */
#include "TolvType/Voice/hold_to_talk_control.h"

#include <memory>

#include <gtest/gtest.h>
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include "TolvCore/Base/l10n.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvCore/tests/settings_fixture.h"
#include "TolvType/Hotkeys/desktop_shortcut.h"

namespace tolv::app::testing {
namespace {

// A window with the control and a neighbour to release over, and what the
// host was told.
class HoldToTalkControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(300, 80);
    // The window owns both children and deletes them with itself.
    neighbour = new QWidget(&window);
    neighbour->setGeometry(200, 0, 100, 80);
    host = VoiceHoldControl{"Push to Talk", true, 0, [this] { ++starts; }, [this] { ++stops; }};
    control = host.make(&window);
    control->setGeometry(0, 0, 120, 40);
  }

  // Sends a synthetic left mouse event to `target` at `milliseconds`.
  static void send(QWidget& target, QEvent::Type type, unsigned long milliseconds,
                   Qt::MouseButton button = Qt::LeftButton) {
    // Qt's buttons() gives the state after the event, so a press includes its own button and a
    // release does not.
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    QMouseEvent event(type, QPointF(10, 10), QPointF(10, 10), button, held, Qt::NoModifier);
    event.setTimestamp(milliseconds);
    // Delivered before the call returns, so a test can check the result on its next line.
    QApplication::sendEvent(&target, &event);
  }
  void press(unsigned long at, Qt::MouseButton button = Qt::LeftButton) {
    send(*control, QEvent::MouseButtonPress, at, button);
  }

  QWidget window;
  QWidget* neighbour = nullptr;
  VoiceHoldControl host;
  NativeVoiceHoldControl* control = nullptr;
  int starts = 0;
  int stops = 0;
};

TEST_F(HoldToTalkControlTest, APressAndAReleaseAnywhereStartAndStopOnceEach) {
  press(1000);
  press(1010);  // a second mouse-down during the press
  EXPECT_EQ(starts, 1);
  EXPECT_TRUE(control->isPressed());
  EXPECT_TRUE(control->monitorsRelease());

  // Sent to another widget, this release ends the press only because the control watches for
  // releases while it is pressed.
  send(*neighbour, QEvent::MouseButtonRelease, 1500);
  send(*control, QEvent::MouseButtonRelease, 1500);  // the control's own mouse-up finds no press
  // The press is over and the watching has ended, so this one counts for nothing.
  send(*neighbour, QEvent::MouseButtonRelease, 1600);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(stops, 1);
  EXPECT_FALSE(control->isPressed());
  EXPECT_FALSE(control->monitorsRelease());
}

TEST_F(HoldToTalkControlTest, AReleaseEndsThePressOnlyWhenItIsValid) {
  press(2000);
  send(*control, QEvent::MouseButtonRelease, 1999);
  EXPECT_TRUE(control->isPressed()) << "a release older than the press leaves it";
  send(*control, QEvent::MouseButtonRelease, 2000, Qt::RightButton);
  EXPECT_TRUE(control->isPressed()) << "only the left button releases";
  send(*control, QEvent::MouseButtonRelease, 2000);
  EXPECT_FALSE(control->isPressed()) << "a release at the press's own time ends it";
  EXPECT_EQ(stops, 1);

  press(3000, Qt::RightButton);
  EXPECT_EQ(starts, 1) << "only the left button presses";
}

TEST_F(HoldToTalkControlTest, TheHostVoidsAPressSilently) {
  struct Case {
    const char* name;
    std::function<void(VoiceHoldControl&, NativeVoiceHoldControl&, QWidget&)> change;
  };
  const Case cases[] = {
      {"a new generation",
       [](VoiceHoldControl& h, NativeVoiceHoldControl& c, QWidget&) {
         // Any press under way belongs to the old generation, and apply voids it on seeing the new
         // number.
         ++h.cancelGeneration;
         h.apply(c);
       }},
      {"disabled",
       [](VoiceHoldControl& h, NativeVoiceHoldControl& c, QWidget&) {
         h.enabled = false;
         h.apply(c);
       }},
      {"moved into another window",
       [](VoiceHoldControl&, NativeVoiceHoldControl& c, QWidget& other) { c.setParent(&other); }},
  };
  // After the last case this widget owns the control and deletes it when the test ends, so nothing
  // may use `control` after that.
  QWidget other;
  unsigned long at = 1000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes the case before, which may have disabled the control or moved it to the other window.
    // The raised generation stays, since only a change of it voids a press.
    host.enabled = true;
    host.apply(*control);
    control->setParent(&window);
    starts = stops = 0;
    press(at);
    ASSERT_EQ(starts, 1);
    c.change(host, *control, other);
    EXPECT_FALSE(control->isPressed());
    EXPECT_FALSE(control->monitorsRelease());
    // Released over both widgets, a voided press still must not run the stop callback.
    send(*neighbour, QEvent::MouseButtonRelease, at + 100);
    send(*control, QEvent::MouseButtonRelease, at + 100);
    EXPECT_EQ(stops, 0);
    // Keeps each press later than the releases of the case before, which end at `at + 100`.
    at += 1000;
  }
}

TEST_F(HoldToTalkControlTest, ADisabledControlIgnoresPresses) {
  host.enabled = false;
  host.apply(*control);
  press(1000);
  EXPECT_EQ(starts, 0);
  EXPECT_FALSE(control->isPressed());
  // The cursor shows whether a press would be taken, and apply has to update it both ways.
  EXPECT_EQ(control->cursor().shape(), Qt::ArrowCursor);
  host.enabled = true;
  host.apply(*control);
  EXPECT_EQ(control->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(HoldToTalkControlTest, TheStopCallbackIsTheOneCurrentAtThePress) {
  int laterStops = 0;
  press(1000);
  // The press holds on to the stop callback it began with, so replacing it here takes effect from
  // the next press on.
  host.onStop = [&laterStops] { ++laterStops; };
  host.apply(*control);  // same generation, still enabled: the press stays
  send(*neighbour, QEvent::MouseButtonRelease, 1100);
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(laterStops, 0);
}

class HoldToTalkHintTest : public core::testing::SettingsTest {
 protected:
  void SetUp() override {
    // The base fixture comes up first and goes down last, around the change of language.
    SettingsTest::SetUp();
    core::L10n::apply(core::UiLanguage::en);
  }
  void TearDown() override {
    core::L10n::apply(core::UiLanguage::zh);
    SettingsTest::TearDown();
  }
};

TEST_F(HoldToTalkHintTest, TheHintNamesTheVoiceShortcutUnlessItIsDisabled) {
  // Read from the settings instead of written out, so the test holds whatever keys are set by
  // default.
  const std::string keys = combo(DesktopShortcut::voice, *settings).label();
  ASSERT_FALSE(keys.empty());
  EXPECT_EQ(NativeVoiceHoldControl::hintText(*settings), "Push to Talk · " + keys);
  setEnabled(DesktopShortcut::voice, false, *settings);
  EXPECT_EQ(NativeVoiceHoldControl::hintText(*settings), "Push to Talk");
}

}  // namespace
}  // namespace tolv::app::testing
