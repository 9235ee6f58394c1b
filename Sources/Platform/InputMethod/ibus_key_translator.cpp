/*
 * Turns IBus key events into the macOS-style events the input method handles. The hardware key
 * code picks a table row, which gives the macOS code and fixed flags, while the key symbol
 * supplies the typed text, so the keyboard layout affects the text but not the key's identity.
 * Modifier keys are matched first and become flagsChanged events; other keys become keyDown
 * events, and their releases produce nothing. The set of held keys carries over between calls to
 * tell repeats from first presses.
 */
#include "Platform/InputMethod/ibus_key_translator.h"

#include <algorithm>
#include <array>
#include <string>

#include <ibus.h>

namespace tolv::platform {
namespace {

using Event = InputMethodEvent;

// A key that types or edits: its evdev code, its macOS code, what it types
// unshifted on a US keyboard and the flags macOS sets for it.
struct KeyRow {
  std::uint32_t evdev;
  std::uint16_t mac;
  // Empty for keys that type nothing, but never null: translate() reads its first byte.
  const char* unshifted;
  // Added to the flags from the event's state, whatever modifiers are down.
  std::uint32_t flags = 0;
};

constexpr std::uint32_t kArrow = Event::kNumericPad | Event::kFunction;

// Rows are found by evdev code, so their order does not matter but each code may appear just once.
// A key without a row is not translated. 0 is a real macOS code (evdev 30, "a"), so it cannot
// stand for "no key".
constexpr std::array kKeys{
    KeyRow{1, 53, "\x1b"},   KeyRow{2, 18, "1"},    KeyRow{3, 19, "2"},    KeyRow{4, 20, "3"},
    KeyRow{5, 21, "4"},      KeyRow{6, 23, "5"},    KeyRow{7, 22, "6"},    KeyRow{8, 26, "7"},
    KeyRow{9, 28, "8"},      KeyRow{10, 25, "9"},   KeyRow{11, 29, "0"},   KeyRow{12, 27, "-"},
    KeyRow{13, 24, "="},     KeyRow{14, 51, "\x7f"}, KeyRow{15, 48, "\t"},  KeyRow{16, 12, "q"},
    KeyRow{17, 13, "w"},     KeyRow{18, 14, "e"},   KeyRow{19, 15, "r"},   KeyRow{20, 17, "t"},
    KeyRow{21, 16, "y"},     KeyRow{22, 32, "u"},   KeyRow{23, 34, "i"},   KeyRow{24, 31, "o"},
    KeyRow{25, 35, "p"},     KeyRow{26, 33, "["},   KeyRow{27, 30, "]"},   KeyRow{28, 36, "\r"},
    KeyRow{30, 0, "a"},      KeyRow{31, 1, "s"},    KeyRow{32, 2, "d"},    KeyRow{33, 3, "f"},
    KeyRow{34, 5, "g"},      KeyRow{35, 4, "h"},    KeyRow{36, 38, "j"},   KeyRow{37, 40, "k"},
    KeyRow{38, 37, "l"},     KeyRow{39, 41, ";"},   KeyRow{40, 39, "'"},   KeyRow{41, 50, "`"},
    KeyRow{43, 42, "\\"},    KeyRow{44, 6, "z"},    KeyRow{45, 7, "x"},    KeyRow{46, 8, "c"},
    KeyRow{47, 9, "v"},      KeyRow{48, 11, "b"},   KeyRow{49, 45, "n"},   KeyRow{50, 46, "m"},
    KeyRow{51, 43, ","},     KeyRow{52, 47, "."},   KeyRow{53, 44, "/"},   KeyRow{57, 49, " "},
    KeyRow{86, 10, "\\"},
    // keypad
    KeyRow{55, 67, "*", Event::kNumericPad}, KeyRow{71, 89, "7", Event::kNumericPad},
    KeyRow{72, 91, "8", Event::kNumericPad}, KeyRow{73, 92, "9", Event::kNumericPad},
    KeyRow{74, 78, "-", Event::kNumericPad}, KeyRow{75, 86, "4", Event::kNumericPad},
    KeyRow{76, 87, "5", Event::kNumericPad}, KeyRow{77, 88, "6", Event::kNumericPad},
    KeyRow{78, 69, "+", Event::kNumericPad}, KeyRow{79, 83, "1", Event::kNumericPad},
    KeyRow{80, 84, "2", Event::kNumericPad}, KeyRow{81, 85, "3", Event::kNumericPad},
    KeyRow{82, 82, "0", Event::kNumericPad}, KeyRow{83, 65, ".", Event::kNumericPad},
    KeyRow{96, 76, "\x03", Event::kNumericPad}, KeyRow{98, 75, "/", Event::kNumericPad},
    KeyRow{117, 81, "=", Event::kNumericPad},
    // function and navigation keys type nothing
    KeyRow{59, 122, "", Event::kFunction}, KeyRow{60, 120, "", Event::kFunction},
    KeyRow{61, 99, "", Event::kFunction},  KeyRow{62, 118, "", Event::kFunction},
    KeyRow{63, 96, "", Event::kFunction},  KeyRow{64, 97, "", Event::kFunction},
    KeyRow{65, 98, "", Event::kFunction},  KeyRow{66, 100, "", Event::kFunction},
    KeyRow{67, 101, "", Event::kFunction}, KeyRow{68, 109, "", Event::kFunction},
    KeyRow{87, 103, "", Event::kFunction}, KeyRow{88, 111, "", Event::kFunction},
    KeyRow{102, 115, "", Event::kFunction}, KeyRow{104, 116, "", Event::kFunction},
    KeyRow{107, 119, "", Event::kFunction}, KeyRow{109, 121, "", Event::kFunction},
    KeyRow{110, 114, "", Event::kFunction}, KeyRow{111, 117, "", Event::kFunction},
    KeyRow{103, 126, "", kArrow},          KeyRow{105, 123, "", kArrow},
    KeyRow{106, 124, "", kArrow},          KeyRow{108, 125, "", kArrow},
};

// A modifier key: its evdev code, its macOS code and its flag.
struct ModifierRow {
  std::uint32_t evdev;
  std::uint16_t mac;
  std::uint32_t flag;
};

// The left and right keys of a pair differ in macOS code but share one flag: evdev 42 and 54 give
// 56 and 60, both with kShift.
constexpr std::array kModifiers{
    ModifierRow{42, 56, Event::kShift},    ModifierRow{54, 60, Event::kShift},
    ModifierRow{29, 59, Event::kControl},  ModifierRow{97, 62, Event::kControl},
    ModifierRow{56, 58, Event::kOption},   ModifierRow{100, 61, Event::kOption},
    ModifierRow{125, 55, Event::kCommand}, ModifierRow{126, 54, Event::kCommand},
    ModifierRow{58, 57, Event::kCapsLock},
};

std::uint32_t flagsOf(std::uint32_t state) {
  std::uint32_t flags = 0;
  if ((state & IBUS_SHIFT_MASK) != 0) flags |= Event::kShift;
  if ((state & IBUS_LOCK_MASK) != 0) flags |= Event::kCapsLock;
  if ((state & IBUS_CONTROL_MASK) != 0) flags |= Event::kControl;
  if ((state & IBUS_MOD1_MASK) != 0) flags |= Event::kOption;
  // Super can show up under either mask, or both; the result is one kCommand flag.
  if ((state & (IBUS_SUPER_MASK | IBUS_MOD4_MASK)) != 0) flags |= Event::kCommand;
  return flags;
}

// A key symbol without a Unicode character arrives as 0 and gives empty text, not a string holding
// a NUL.
std::string utf8Of(gunichar character) {
  if (character == 0) return {};
  // Six bytes is the room g_unichar_to_utf8 asks for. It writes no terminator, so the returned
  // length sets the end of the string.
  std::array<char, 6> buffer{};
  const auto length = g_unichar_to_utf8(character, buffer.data());
  return std::string(buffer.data(), static_cast<std::size_t>(length));
}

}  // namespace

std::optional<InputMethodEvent> IBusKeyTranslator::translate(std::uint32_t keyval, std::uint32_t keycode,
                                                             std::uint32_t state, double timestamp) {
  // A release is marked by a bit in `state`, not by a separate kind of event.
  const bool release = (state & IBUS_RELEASE_MASK) != 0;
  Event event;
  event.timestamp = timestamp;
  for (const auto& modifier : kModifiers) {
    if (modifier.evdev != keycode) continue;
    // Caps Lock reports its new lock state once, when pressed.
    if (modifier.flag == Event::kCapsLock && release) return std::nullopt;
    event.type = Event::Type::flagsChanged;
    event.keyCode = modifier.mac;
    // `state` is taken as the modifiers from before this event, so the key's own change is applied
    // below.
    event.modifierFlags = flagsOf(state);
    if (modifier.flag == Event::kCapsLock) {
      // Caps Lock toggles: pressed while the lock is on, it arrives with the flag set and leaves
      // with it cleared.
      event.modifierFlags ^= Event::kCapsLock;
    } else if (release) {
      event.modifierFlags &= ~modifier.flag;
    } else {
      event.modifierFlags |= modifier.flag;
    }
    return event;
  }
  if (release) {
    // Without this the next press of the key would count as a repeat.
    held_.erase(keycode);
    return std::nullopt;
  }
  const auto* row = std::find_if(kKeys.begin(), kKeys.end(), [&](const KeyRow& key) { return key.evdev == keycode; });
  if (row == kKeys.end()) return std::nullopt;
  event.type = Event::Type::keyDown;
  event.keyCode = row->mac;
  // Shift with the left arrow, for example, gives kShift, kNumericPad and kFunction together.
  event.modifierFlags = flagsOf(state) | row->flags;
  // insert() reports false for a key already in the set, so a second press of evdev 30 with no
  // release between is a repeat.
  event.isRepeat = !held_.insert(keycode).second;
  // Stays tied to the US layout: evdev 16 on a French layout has "q" here, while the key symbol
  // makes the typed text "a".
  event.charactersWithoutModifiers = row->unshifted;
  const auto typed = utf8Of(ibus_keyval_to_unicode(keyval));
  // Editing keys type the control characters macOS gives them, whatever the
  // key symbol says.
  const bool printing = static_cast<unsigned char>(row->unshifted[0]) >= 0x20 && row->unshifted[0] != 0x7f;
  // Return, Tab, Escape and Delete take their control character from the table. Function and arrow
  // keys also come this way, as their empty text starts with NUL, and so type nothing.
  event.charactersIgnoringModifiers = printing ? typed : std::string(row->unshifted);
  event.characters = event.charactersIgnoringModifiers;
  return event;
}

}  // namespace tolv::platform
