/*
 * Checks how `KeyTranslator` turns a key symbol, an evdev code and a modifier state into an
 * `InputMethodEvent` with Mac key codes and flags. `translate` remembers which keys are down, so
 * its answer depends on the calls before it, and `reset` forgets them. `taken` keeps a memory of
 * its own kind: it is told whether a press was consumed and then decides who gets the release.
 * Each test builds its own translator so that no held key leaks in from another.
 */
#include "Platform/InputMethod/key_translator.h"

#include <vector>

#include <gtest/gtest.h>

namespace tolv::platform {
namespace {

using Event = InputMethodEvent;

// Modifier states and key symbols as IBus and fcitx5 send them.
constexpr std::uint32_t kShiftState = 1U << 0;
constexpr std::uint32_t kLockState = 1U << 1;
constexpr std::uint32_t kControlState = 1U << 2;
constexpr std::uint32_t kAltState = 1U << 3;
constexpr std::uint32_t kSuperState = 1U << 26;
// Releases come through the same call as presses; this bit, combined with the modifier bits in the
// state, is what tells them apart.
constexpr std::uint32_t kRelease = 1U << 30;
constexpr std::uint32_t kShiftL = 0xffe1;
constexpr std::uint32_t kCapsLockSym = 0xffe5;

// Covers the whole path from symbol and code to event. The key code follows the physical key while
// the characters follow the symbol, so evdev 16 gives key code 12 for "q", "й" and an AZERTY "a"
// alike.
TEST(KeyTranslator, KeyDownsCarryMacKeyCodesFlagsAndCharacters) {
  struct Case {
    const char* name;
    std::uint32_t keyval;
    std::uint32_t evdev;
    std::uint32_t state;
    std::uint16_t keyCode;
    std::uint32_t flags;
    const char* characters;
    const char* withoutModifiers;
  };
  // Key code 0 is a real key, the Mac's A, so a key that cannot be placed needs `kUnplacedKey`
  // instead of zero. With evdev 0, Shift has to be inferred from the symbol: 'A' with state 0
  // yields `kShift`, but with `kLockState` Caps Lock already explains the capital and `kShift`
  // stays out. 'й' gets an unplaced key because a US keyboard has no key for it.
  const Case cases[] = {
      {"a", 'a', 30, 0, 0, 0, "a", "a"},
      {"shift a", 'A', 30, kShiftState, 0, Event::kShift, "A", "a"},
      {"caps a", 'A', 30, kLockState, 0, Event::kCapsLock, "A", "a"},
      {"control c", 'c', 46, kControlState, 8, Event::kControl, "c", "c"},
      {"alt period", '.', 52, kAltState, 47, Event::kOption, ".", "."},
      {"super v", 'v', 47, kSuperState, 9, Event::kCommand, "v", "v"},
      {"shift 1", '!', 2, kShiftState, 18, Event::kShift, "!", "1"},
      {"space", ' ', 57, 0, 49, 0, " ", " "},
      {"return", 0xff0d, 28, 0, 36, 0, "\r", "\r"},
      {"backspace", 0xff08, 14, 0, 51, 0, "\x7f", "\x7f"},
      {"escape", 0xff1b, 1, 0, 53, 0, "\x1b", "\x1b"},
      {"keypad 5", 0xffb5, 76, 0, 87, Event::kNumericPad, "5", "5"},
      {"left arrow", 0xff51, 105, 0, 123, Event::kNumericPad | Event::kFunction, "", ""},
      {"page down", 0xff56, 109, 0, 121, Event::kFunction, "", ""},
      {"cyrillic layout", 0x6ca, 16, 0, 12, 0, "й", "q"},
      {"azerty a, at the place of q", 'a', 16, 0, 12, 0, "a", "q"},
      // A symbol past Unicode has no character to give.
      {"symbol past unicode", 0x1110000, 30, 0, 0, 0, "", "a"},
      // Without a key code the symbol gives the key of a US keyboard.
      {"no code a", 'a', 0, 0, 0, 0, "a", "a"},
      {"no code capital a", 'A', 0, 0, 0, Event::kShift, "A", "a"},
      {"no code capital a with caps lock", 'A', 0, kLockState, 0, Event::kCapsLock, "A", "a"},
      {"no code question mark", '?', 0, 0, 44, Event::kShift, "?", "/"},
      {"no code space", ' ', 0, 0, 49, 0, " ", " "},
      {"no code return", 0xff0d, 0, 0, 36, 0, "\r", "\r"},
      {"no code backspace", 0xff08, 0, 0, 51, 0, "\x7f", "\x7f"},
      {"no code left arrow", 0xff51, 0, 0, 123, Event::kNumericPad | Event::kFunction, "", ""},
      {"no code e acute", 0xe9, 0, 0, Event::kUnplacedKey, 0, "é", "é"},
      {"no code cyrillic", 0x6ca, 0, kShiftState, Event::kUnplacedKey, Event::kShift, "й", "й"},
      // The legacy symbol the Finnish, French and Russian layouts give it.
      {"no code per mille", 0xad5, 0, 0, Event::kUnplacedKey, 0, "‰", "‰"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new translator for each row: many rows press evdev 30 without releasing it, so with a
    // shared one the second such row would be a repeat and fail `isRepeat` below.
    KeyTranslator keys;
    const auto event = keys.translate(c.keyval, c.evdev, c.state, 1.5);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->type, Event::Type::keyDown);
    EXPECT_EQ(event->keyCode, c.keyCode);
    EXPECT_EQ(event->modifierFlags, c.flags);
    EXPECT_EQ(event->characters, c.characters);
    // Ignoring modifiers still keeps Shift and Caps Lock, so Shift+A gives "A" here. The bare "a"
    // comes from `charactersWithoutModifiers`.
    EXPECT_EQ(event->charactersIgnoringModifiers, c.characters);
    EXPECT_EQ(event->charactersWithoutModifiers, c.withoutModifiers);
    EXPECT_FALSE(event->isRepeat);
    EXPECT_EQ(event->timestamp, 1.5);
  }
}

// An empty result means there is nothing to pass on as a key event. The volume key has a code,
// 115, and is refused all the same; 0x1110000 gave an event in the table above because code 30
// placed it, and with code 0 nothing is left to place it by.
TEST(KeyTranslator, ReleasesAndUnknownKeysAreNoEvents) {
  KeyTranslator keys;
  EXPECT_FALSE(keys.translate('a', 30, kRelease, 0));
  EXPECT_FALSE(keys.translate(0x1008ff13, 115, 0, 0));  // a volume key
  EXPECT_FALSE(keys.translate(0x1008ff13, 0, 0, 0));
  EXPECT_FALSE(keys.translate('a', 0, kRelease, 0));
  EXPECT_FALSE(keys.translate(0xe9, 0, kRelease, 0));
  EXPECT_FALSE(keys.translate(0x1110000, 0, 0, 0));  // a symbol past Unicode
}

TEST(KeyTranslator, KeysWithoutACodeAreNeverRepeats) {
  // Such senders may send no releases at all.
  KeyTranslator keys;
  // Code 0 is shared by all senders without codes. If it were remembered as held, the second press
  // here would wrongly count as a repeat.
  EXPECT_FALSE(keys.translate('a', 0, 0, 0)->isRepeat);
  EXPECT_FALSE(keys.translate('a', 0, 0, 0)->isRepeat);
  // The earlier presses of the same symbol must not mark code 30 as held either.
  EXPECT_FALSE(keys.translate('a', 30, 0, 0)->isRepeat);
}

// A repeat is a second press of a code with no release or `reset` between. Pressing 'b' while 'a'
// is held is a first press, since keys are tracked separately.
TEST(KeyTranslator, APressOfAKeyStillDownIsARepeat) {
  KeyTranslator keys;
  EXPECT_FALSE(keys.translate('a', 30, 0, 0)->isRepeat);
  EXPECT_TRUE(keys.translate('a', 30, 0, 0)->isRepeat);
  EXPECT_FALSE(keys.translate('b', 48, 0, 0)->isRepeat);
  keys.translate('a', 30, kRelease, 0);
  EXPECT_FALSE(keys.translate('a', 30, 0, 0)->isRepeat);
  // 'b' was pressed above and not released, so `reset` is the reason the next press of code 48 is
  // new.
  keys.reset();
  EXPECT_FALSE(keys.translate('b', 48, 0, 0)->isRepeat);
}

// The state describes the modifiers before the event, so the translator must apply the key's own
// change itself. Pressing Shift arrives with state 0 and reports `kShift`; releasing it arrives
// with `kShiftState` still set and reports 0.
TEST(KeyTranslator, ModifierKeysChangeFlagsOnPressAndRelease) {
  KeyTranslator keys;
  const auto down = keys.translate(kShiftL, 42, 0, 0);
  ASSERT_TRUE(down);
  EXPECT_EQ(down->type, Event::Type::flagsChanged);
  EXPECT_EQ(down->keyCode, 56);
  EXPECT_EQ(down->modifierFlags, Event::kShift);
  const auto up = keys.translate(kShiftL, 42, kShiftState | kRelease, 0);
  ASSERT_TRUE(up);
  EXPECT_EQ(up->keyCode, 56);
  EXPECT_EQ(up->modifierFlags, 0U);
  // Right Shift has a Mac key code of its own, 60 against 56 for the left, but sets the same
  // `kShift` flag. Control, held already, is carried over from the state.
  const auto rightWithControl = keys.translate(0xffe2, 54, kControlState, 0);
  EXPECT_EQ(rightWithControl->keyCode, 60);
  EXPECT_EQ(rightWithControl->modifierFlags, Event::kShift | Event::kControl);
  const auto withoutCode = keys.translate(kShiftL, 0, 0, 0);
  ASSERT_TRUE(withoutCode);
  EXPECT_EQ(withoutCode->type, Event::Type::flagsChanged);
  EXPECT_EQ(withoutCode->keyCode, 56) << "the key its symbol names";
  EXPECT_EQ(withoutCode->modifierFlags, Event::kShift);
}

// Caps Lock toggles on the press, so the new flag is the opposite of the lock bit in the state:
// state 0 reports it on, `kLockState` reports it off. The release changes nothing and gives no
// event, or the toggle would be reported twice.
TEST(KeyTranslator, CapsLockReportsItsNewStateOnceWhenPressed) {
  KeyTranslator keys;
  const auto on = keys.translate(kCapsLockSym, 58, 0, 0);
  ASSERT_TRUE(on);
  EXPECT_EQ(on->keyCode, 57);
  EXPECT_EQ(on->modifierFlags, Event::kCapsLock);
  EXPECT_FALSE(keys.translate(kCapsLockSym, 58, kLockState | kRelease, 0));
  EXPECT_EQ(keys.translate(kCapsLockSym, 58, kLockState, 0)->modifierFlags, 0U);
}

// Whoever got the latest press of a key must also get its release, or the application would see a
// release without a press or a key stuck down.
TEST(KeyTranslator, AReleaseGoesWhereItsPressWent) {
  struct Step {
    std::uint32_t keycode;
    std::uint32_t state;
    // The consumer's answer for this event. On releases it is false throughout the table, so a
    // true `taken` there can only come from the remembered press.
    bool consumed;
    bool taken;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  // In the repeat rows the last press decides: 14 consumed and then passed on lets the release
  // pass, and the reverse order takes it. A taken release also clears the memory, so a second
  // release of 30 passes. Code 0 is not remembered, because it cannot tell one key from another.
  const Case cases[] = {
      {"a press consumed takes its release", {{30, 0, true, true}, {30, kRelease, false, true}}},
      {"a press passed on passes its release", {{30, 0, false, false}, {30, kRelease, false, false}}},
      {"a release is taken once", {{30, 0, true, true}, {30, kRelease, false, true}, {30, kRelease, false, false}}},
      {"another key's release passes", {{30, 0, true, true}, {48, kRelease, false, false}}},
      {"a repeat passed on passes the release",
       {{14, 0, true, true}, {14, 0, false, false}, {14, kRelease, false, false}}},
      {"a repeat consumed takes the release", {{14, 0, false, false}, {14, 0, true, true}, {14, kRelease, false, true}}},
      {"a key without a code is its press alone", {{0, 0, true, true}, {0, kRelease, false, false}}},
  };
  for (const auto& test : cases) {
    KeyTranslator keys;
    for (std::size_t i = 0; i < test.steps.size(); ++i) {
      const auto& step = test.steps[i];
      EXPECT_EQ(keys.taken(step.keycode, step.state, step.consumed), step.taken) << test.name << ", step " << i;
    }
  }
  // The focus moved while the key was down: its release reaches the field
  // that has the focus now, as the application sends it.
  KeyTranslator keys;
  keys.taken(30, 0, true);
  keys.reset();
  EXPECT_FALSE(keys.taken(30, kRelease, false));
}

}  // namespace
}  // namespace tolv::platform
