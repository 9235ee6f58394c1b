/*
 * Tests recording a keyboard shortcut: start() picks the action, handleKeyDown() judges the key
 * presses, and recording ends with a stored combination, Escape, stop() or the window being
 * deactivated. A refused press sets an issue and leaves the recording running. To learn whether a
 * combination is free, the recorder registers it briefly under a probe id, here in a fake
 * registry, and must remove it again. Results are read from the strings in the shortcutCombos
 * setting.
 */
#include "TolvType/Settings/Pages/shortcut_recorder.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QApplication>
#include <QTest>
#include <QWidget>

#include "Platform/Scheduling/manual_scheduler.h"
#include "TolvCore/tests/settings_fixture.h"
#include "TolvType/Hotkeys/global_hotkeys.h"
#include "TolvType/tests/Hotkeys/fake_hotkey_registry.h"

namespace tolv::app {
namespace {

using Key = core::SettingsKey;
using Strings = std::vector<std::string>;
using Event = DesktopKeyCombo::Event;

// A key code is the last field of a stored combination, such as 15 in "2:4608:15".
constexpr std::uint16_t kA = 0;
constexpr std::uint16_t kR = 15;
constexpr std::uint16_t kPeriod = 47;
constexpr std::uint16_t kEscape = 53;

class ShortcutRecorderTest : public core::testing::SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    window.resize(200, 100);
  }
  void TearDown() override {
    // The recorder was handed the settings by reference, so it stops before the base class tears
    // them down.
    recorder.stop();
    SettingsTest::TearDown();
  }
  void record(DesktopShortcut shortcut) {
    recorder.start(shortcut, *settings, &window);
    // A failed ASSERT leaves just this helper; the calling test carries on.
    ASSERT_EQ(recorder.target(), shortcut);
  }
  Strings combos() const { return settings->get(Key::shortcutCombos); }

  testing::FakeHotkeyRegistry registry;
  QWidget window;
  // Declared last, so it is destroyed before the window and the registry it points to.
  ShortcutRecorder recorder{&registry, nullptr};
};

struct Refusal {
  const char* name;
  Event event;
  std::string issue;
};

TEST_F(ShortcutRecorderTest, RefusesAndKeepsRecordingWithTheReason) {
  // The same key with different modifiers keeps the two sources of "hotkey.reserved" apart:
  // Command+Option is held by another program, Command+Control is a desktop shortcut.
  registry.heldByOthers.insert({kA, DesktopKeyCombo::kCommand | DesktopKeyCombo::kOption});
  registry.system =
      nlohmann::json::array({{{"enabled", true},
                              {"code", kA},
                              {"modifiers", DesktopKeyCombo::kControl | DesktopKeyCombo::kCommand}}});
  const Refusal cases[] = {
      {"Shift+A has no chord modifier", {.keyCode = kA, .shift = true}, "hotkey.invalid"},
      {"a key without a label", {.keyCode = 76, .control = true}, "hotkey.invalid"},
      {"the voice action's Super+Shift+R",
       {.keyCode = kR, .command = true, .shift = true},
       "hotkey.conflict"},
      {"Control+period while it toggles punctuation",
       {.keyCode = kPeriod, .control = true},
       "hotkey.conflict"},
      {"a desktop shortcut", {.keyCode = kA, .command = true, .control = true}, "hotkey.reserved"},
      {"held by another program", {.keyCode = kA, .command = true, .option = true}, "hotkey.reserved"},
  };
  // Started once for all cases, so a refusal must leave the recording ready for the next press.
  record(DesktopShortcut::clipboard);
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(recorder.handleKeyDown(c.event, false));
    EXPECT_EQ(recorder.issue(), c.issue);
    EXPECT_EQ(recorder.target(), DesktopShortcut::clipboard);
    EXPECT_TRUE(combos().empty());
    EXPECT_FALSE(registry.registered.contains(ShortcutRecorder::kProbeId));
  }
}

TEST_F(ShortcutRecorderTest, StoresAValidCombinationAtTheFrontAndStops) {
  settings->set(Key::shortcutCombos, Strings{"2:4608:15", "1:768:9", "disabled:1"});
  record(DesktopShortcut::clipboard);
  // This refused press sets an issue first, so the empty issue further down shows that success
  // clears it.
  EXPECT_TRUE(recorder.handleKeyDown({.keyCode = kA, .shift = true}, false));
  EXPECT_TRUE(recorder.handleKeyDown({.keyCode = kA, .option = true, .control = true}, false));
  // The old entry for action 1 is replaced and the new one goes to the front, while the others
  // keep their order. In "1:6144:0", 6144 is Control (4096) plus Option (2048), and 0 is kA.
  EXPECT_EQ(combos(), (Strings{"1:6144:0", "2:4608:15", "disabled:1"}));
  EXPECT_EQ(combo(DesktopShortcut::clipboard, *settings).label(), "Ctrl+Alt+A");
  EXPECT_FALSE(recorder.target());
  EXPECT_FALSE(recorder.issue());
  // The probe registration is gone again.
  EXPECT_TRUE(registry.registered.empty());
}

TEST_F(ShortcutRecorderTest, OwnCombinationIsNoConflictAndControlPeriodFreeWithTheToggleOff) {
  record(DesktopShortcut::voice);
  // The same press is refused as a conflict when recording for the clipboard; for the voice action
  // itself it must pass.
  EXPECT_TRUE(recorder.handleKeyDown({.keyCode = kR, .command = true, .shift = true}, false));
  EXPECT_FALSE(recorder.target());
  settings->set(Key::zhPunctCtrlPeriod, false);
  record(DesktopShortcut::translate);
  EXPECT_TRUE(recorder.handleKeyDown({.keyCode = kPeriod, .control = true}, false));
  EXPECT_EQ(combos().front(), "10:4096:47");
}

TEST_F(ShortcutRecorderTest, RepeatsAreSwallowedAndEscapeEndsWithoutStoring) {
  record(DesktopShortcut::ocr);
  // The combination would be valid, but a repeat is consumed without being judged, so nothing is
  // stored and recording goes on.
  EXPECT_TRUE(recorder.handleKeyDown({.keyCode = kA, .option = true, .control = true}, true));
  EXPECT_EQ(recorder.target(), DesktopShortcut::ocr);
  EXPECT_TRUE(recorder.handleKeyDown({.keyCode = kA}, false));
  EXPECT_TRUE(recorder.handleKeyDown({.keyCode = kEscape}, false));
  EXPECT_FALSE(recorder.target());
  EXPECT_FALSE(recorder.issue());
  EXPECT_TRUE(combos().empty());
  // Once recording has ended the result is false, which tells the caller that the key was not
  // consumed.
  EXPECT_FALSE(recorder.handleKeyDown({.keyCode = kA, .option = true, .control = true}, false));
}

TEST_F(ShortcutRecorderTest, WithoutAWindowNothingIsRecorded) {
  recorder.start(DesktopShortcut::ocr, *settings, nullptr);
  EXPECT_FALSE(recorder.target());
}

TEST_F(ShortcutRecorderTest, InstalledHotKeysAreTakenOffWhileRecordingAndComeBack) {
  platform::ManualScheduler queue;
  GlobalHotkeys hotkeys(registry, *settings, {}, queue);
  hotkeys.install();
  // A copy, so the last comparison is against the registrations from before the recording.
  const auto installed = registry.registered;
  ASSERT_FALSE(installed.empty());
  ShortcutRecorder withHotkeys(&registry, &hotkeys);
  // Super+Shift+V is the clipboard's own: with it registered the probe would fail.
  withHotkeys.start(DesktopShortcut::clipboard, *settings, &window);
  EXPECT_TRUE(registry.registered.empty());
  EXPECT_FALSE(hotkeys.hasHandler());
  // Records the combination the clipboard already had, which is why the registrations afterwards
  // equal the earlier ones.
  EXPECT_TRUE(withHotkeys.handleKeyDown({.keyCode = 9, .command = true, .shift = true}, false));
  EXPECT_FALSE(withHotkeys.target());
  EXPECT_TRUE(hotkeys.hasHandler());
  EXPECT_EQ(registry.registered, installed);
}

TEST_F(ShortcutRecorderTest, KeysOfTheActiveWindowAreRecordedAndLeavingTheWindowEndsIt) {
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  record(DesktopShortcut::phrases);
  // Goes through Qt's event delivery instead of calling handleKeyDown, so the conversion from Qt
  // keys and modifiers is covered too.
  QTest::keyClick(&window, Qt::Key_A, Qt::ShiftModifier);
  EXPECT_EQ(recorder.issue(), "hotkey.invalid");
  QTest::keyClick(&window, Qt::Key_A, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(combos().front(), "11:6144:0");
  EXPECT_FALSE(recorder.target());

  record(DesktopShortcut::phrases);
  // Sent by hand, so the check does not depend on a window manager moving the focus.
  QEvent deactivate(QEvent::WindowDeactivate);
  QApplication::sendEvent(&window, &deactivate);
  EXPECT_FALSE(recorder.target());
}

}  // namespace
}  // namespace tolv::app
