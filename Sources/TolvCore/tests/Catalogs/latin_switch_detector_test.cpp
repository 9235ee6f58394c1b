/*
 * Feeds scripted key events to LatinSwitchDetector and checks which of them answer true, meaning
 * that the input should toggle. Tests describe a gesture with down(), up() and typed(); run()
 * plays it in order and collects the answers. The times are numbers carried by the events, so no
 * test waits on a clock. Other tests look at the state of a pending press between events, and one
 * covers the labels of the trigger choices.
 */
#include "TolvCore/Catalogs/latin_switch_detector.h"

#include <vector>

#include <gtest/gtest.h>

#include "TolvCore/Base/l10n.h"

namespace tolv::core {
namespace {

// These match the macOS virtual key codes. The two Shift keys need separate codes because the
// detector follows which of them was pressed.
constexpr std::uint16_t kLeftShift = 56;
constexpr std::uint16_t kRightShift = 60;
constexpr std::uint16_t kCapsLock = 57;
constexpr std::uint16_t kCommand = 55;

// One event of a gesture: a modifier change, or (keyDown) a typed key.
struct Event {
  bool keyDown = false;
  std::uint16_t keyCode = 0;
  bool pressed = false;
  double time = 0;
  bool otherModifiers = false;
};

// otherModifiers is true when a modifier other than Shift is held during the event, as in the
// Command cases.
Event down(std::uint16_t code, double time, bool otherModifiers = false) {
  return {false, code, true, time, otherModifiers};
}
Event up(std::uint16_t code, double time, bool otherModifiers = false) {
  return {false, code, false, time, otherModifiers};
}
// Sets keyDown alone: onKeyDown() takes no code and no time, so the other members are never read.
Event typed() { return {true}; }

// The toggles the detector answers, one per modifier event.
std::vector<bool> run(LatinSwitchDetector& detector, const std::vector<Event>& events) {
  std::vector<bool> toggles;
  for (const auto& event : events) {
    // A typed key has no answer of its own, so the result can be shorter than the input: down,
    // typed, up gives two values.
    if (event.keyDown) {
      detector.onKeyDown();
      continue;
    }
    toggles.push_back(
        detector.onFlagsChanged(event.keyCode, event.pressed, event.time, event.otherModifiers));
  }
  return toggles;
}

TEST(LatinSwitchKey, CasesLabelsAndNames) {
  struct Case {
    LatinSwitchKey key;
    const char* raw;
    const char* zh;
    const char* en;
  };
  const Case cases[] = {{LatinSwitchKey::capsLock, "capsLock", "CapsLock 单击", "CapsLock tap"},
                        {LatinSwitchKey::shift, "shift", "Shift 单击", "Shift tap"},
                        {LatinSwitchKey::off, "off", "关闭", "Off"}};
  // The index ties the table to allCases(), so the order of the choices is checked along with
  // their texts.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    EXPECT_EQ(allCases<LatinSwitchKey>()[i], c.key);
    EXPECT_EQ(rawValue(c.key), c.raw);
    EXPECT_EQ(l10nKey(c.key), std::string("latinKey.") + c.raw);
    EXPECT_EQ(chineseName(c.key), c.zh);
    EXPECT_EQ(L10n::t(l10nKey(c.key), UiLanguage::zh), c.zh);
    EXPECT_EQ(L10n::t(l10nKey(c.key), UiLanguage::en), c.en);
  }
  // displayName() takes no language and follows the one applied last; zh comes second and stays
  // applied when the test ends.
  L10n::apply(UiLanguage::en);
  EXPECT_EQ(displayName(LatinSwitchKey::shift), "Shift tap");
  L10n::apply(UiLanguage::zh);
  EXPECT_EQ(displayName(LatinSwitchKey::shift), "Shift 单击");
}

TEST(LatinSwitchDetector, ShiftTapGestures) {
  struct Case {
    const char* name;
    std::vector<Event> events;
    std::vector<bool> toggles;
  };
  // With both Shift keys down, the one pressed last is the candidate, and it counts only if the
  // other goes up first. Its time runs from its own press: down at 1.01 and up at 1.37 is 0.36,
  // too long. A typed key spoils the gesture even if the second Shift is pressed afterwards. A
  // repeated press doesn't restart the time: 1.0 to 1.4 is 0.4, although 1.3 to 1.4 would pass.
  const std::vector<Case> cases = {
      {"a quick tap", {down(kLeftShift, 10.0), up(kLeftShift, 10.2)}, {false, true}},
      {"the right Shift key", {down(kRightShift, 1), up(kRightShift, 1.1)}, {false, true}},
      {"released exactly at the limit", {down(kLeftShift, 10.0), up(kLeftShift, 10.35)}, {false, true}},
      {"held too long", {down(kLeftShift, 10.0), up(kLeftShift, 10.36)}, {false, false}},
      {"released before it was pressed", {down(kLeftShift, 10.0), up(kLeftShift, 9.9)}, {false, false}},
      {"typing a capital", {down(kLeftShift, 1), typed(), up(kLeftShift, 1.1)}, {false, false}},
      {"both Shift keys",
       {down(kLeftShift, 1), down(kRightShift, 1.05), up(kRightShift, 1.1), up(kLeftShift, 1.15)},
       {false, false, false, false}},
      // xdotool sends Right Shift as Left Shift down, Right Shift down, Left
      // Shift up, Right Shift up: a tap of Right Shift.
      {"a tap of one Shift key while the other, held from before, goes up first",
       {down(kLeftShift, 1), down(kRightShift, 1.01), up(kLeftShift, 1.02), up(kRightShift, 1.2)},
       {false, false, false, true}},
      // fcitx5 keeps the press of Left Shift, its own hot key, to itself.
      {"a tap of one Shift key while the other, pressed unseen, goes up",
       {down(kRightShift, 1), up(kLeftShift, 1.01), up(kRightShift, 1.1)},
       {false, false, true}},
      {"the tapped key held too long after the other went up",
       {down(kLeftShift, 1), down(kRightShift, 1.01), up(kLeftShift, 1.02), up(kRightShift, 1.37)},
       {false, false, false, false}},
      {"a key typed while both Shift keys are down",
       {down(kLeftShift, 1), down(kRightShift, 1.01), typed(), up(kLeftShift, 1.02), up(kRightShift, 1.1)},
       {false, false, false, false}},
      {"the other Shift key pressed after a capital",
       {down(kLeftShift, 1), typed(), down(kRightShift, 1.01), up(kLeftShift, 1.02), up(kRightShift, 1.1)},
       {false, false, false, false}},
      {"with Command held", {down(kLeftShift, 1, true), up(kLeftShift, 1.1, true)}, {false, false}},
      {"Command pressed while Shift is down",
       {down(kLeftShift, 1), down(kCommand, 1.05, true), up(kCommand, 1.08), up(kLeftShift, 1.1)},
       {false, false, false, false}},
      {"a release with nothing pending", {up(kLeftShift, 1)}, {false}},
      {"a key typed before the press does not count",
       {typed(), down(kLeftShift, 2), up(kLeftShift, 2.1)},
       {false, true}},
      {"a repeated press keeps the first time",
       {down(kLeftShift, 1.0), down(kLeftShift, 1.3), up(kLeftShift, 1.4)},
       {false, false, false}},
      {"two taps toggle twice",
       {down(kLeftShift, 1), up(kLeftShift, 1.1), down(kLeftShift, 2), up(kLeftShift, 2.1)},
       {false, true, false, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LatinSwitchDetector detector(LatinSwitchKey::shift);
    EXPECT_EQ(run(detector, c.events), c.toggles);
    // Each gesture ends with a release, so no press may stay pending, whether it toggled or not; a
    // leftover one could turn a later release into a tap.
    EXPECT_EQ(detector.shiftDownAt(), std::nullopt);
  }
}

TEST(LatinSwitchDetector, CapsLockTogglesOnEveryChangeAndOffNever) {
  LatinSwitchDetector capsLock(LatinSwitchKey::capsLock);
  // Caps Lock answers true on press and release alike, however far apart (1 and 5 here) and even
  // with another modifier held. Shift taps mean nothing under this trigger.
  EXPECT_EQ(
      run(capsLock, {down(kCapsLock, 1), up(kCapsLock, 5, true), down(kLeftShift, 6), up(kLeftShift, 6.1)}),
      (std::vector<bool>{true, true, false, false}));
  LatinSwitchDetector off(LatinSwitchKey::off);
  EXPECT_EQ(run(off, {down(kCapsLock, 1), down(kLeftShift, 2), up(kLeftShift, 2.1)}),
            (std::vector<bool>{false, false, false}));
}

TEST(LatinSwitchDetector, ChangingTheTriggerOrResettingDiscardsAPendingPress) {
  LatinSwitchDetector detector(LatinSwitchKey::shift);
  detector.onFlagsChanged(kLeftShift, true, 1, false);
  ASSERT_EQ(detector.shiftDownAt(), 1);
  ASSERT_EQ(detector.shiftKeyCode(), kLeftShift);
  detector.setTrigger(LatinSwitchKey::shift);  // the same trigger changes nothing
  EXPECT_EQ(detector.shiftDownAt(), 1);
  // Switching away and back drops the pending press. The release at 1.1 comes only 0.1 after it
  // and would otherwise be a valid tap.
  detector.setTrigger(LatinSwitchKey::capsLock);
  detector.setTrigger(LatinSwitchKey::shift);
  EXPECT_EQ(detector.shiftDownAt(), std::nullopt);
  EXPECT_FALSE(detector.onFlagsChanged(kLeftShift, false, 1.1, false));

  detector.onFlagsChanged(kLeftShift, true, 2, false);
  // Typing while Shift is down gives reset() a spoiled gesture to clear, not just a pending press.
  detector.onKeyDown();
  detector.reset();
  EXPECT_FALSE(detector.contaminated());
  EXPECT_EQ(detector.shiftKeyCode(), std::nullopt);
}

TEST(LatinSwitchDetector, TapDurationIsAdjustable) {
  LatinSwitchDetector detector(LatinSwitchKey::shift);
  EXPECT_EQ(detector.maxTapDuration(), 0.35);
  detector.setMaxTapDuration(0.5);
  // The hold of 0.45 lies between the default 0.35 and the new 0.5, so it toggles only if the new
  // limit is in use.
  EXPECT_EQ(run(detector, {down(kLeftShift, 1), up(kLeftShift, 1.45)}), (std::vector<bool>{false, true}));
}

}  // namespace
}  // namespace tolv::core
