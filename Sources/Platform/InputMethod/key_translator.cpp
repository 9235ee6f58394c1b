#include "Platform/InputMethod/key_translator.h"

#include <algorithm>
#include <array>
#include <string>

#include <xkbcommon/xkbcommon.h>

#include "Platform/InputMethod/us_keyboard.h"

namespace tolv::platform {
namespace {

using Event = InputMethodEvent;

// A key that types or edits: its evdev code, its macOS code and the flags
// macOS sets for it. What it types unshifted comes from the US keyboard,
// except for the keypad's own keys.
struct KeyRow {
  std::uint32_t evdev;
  std::uint16_t mac;
  std::uint32_t flags = 0;
  const char* keypad = nullptr;
};

constexpr std::uint32_t kArrow = Event::kNumericPad | Event::kFunction;
constexpr std::uint32_t kPad = Event::kNumericPad;
constexpr std::uint32_t kFn = Event::kFunction;

constexpr std::array kKeys{
    KeyRow{1, 53},   KeyRow{2, 18},   KeyRow{3, 19},   KeyRow{4, 20},   KeyRow{5, 21},   KeyRow{6, 23},
    KeyRow{7, 22},   KeyRow{8, 26},   KeyRow{9, 28},   KeyRow{10, 25},  KeyRow{11, 29},  KeyRow{12, 27},
    KeyRow{13, 24},  KeyRow{14, 51},  KeyRow{15, 48},  KeyRow{16, 12},  KeyRow{17, 13},  KeyRow{18, 14},
    KeyRow{19, 15},  KeyRow{20, 17},  KeyRow{21, 16},  KeyRow{22, 32},  KeyRow{23, 34},  KeyRow{24, 31},
    KeyRow{25, 35},  KeyRow{26, 33},  KeyRow{27, 30},  KeyRow{28, 36},  KeyRow{30, 0},   KeyRow{31, 1},
    KeyRow{32, 2},   KeyRow{33, 3},   KeyRow{34, 5},   KeyRow{35, 4},   KeyRow{36, 38},  KeyRow{37, 40},
    KeyRow{38, 37},  KeyRow{39, 41},  KeyRow{40, 39},  KeyRow{41, 50},  KeyRow{43, 42},  KeyRow{44, 6},
    KeyRow{45, 7},   KeyRow{46, 8},   KeyRow{47, 9},   KeyRow{48, 11},  KeyRow{49, 45},  KeyRow{50, 46},
    KeyRow{51, 43},  KeyRow{52, 47},  KeyRow{53, 44},  KeyRow{57, 49},  KeyRow{86, 10},
    // keypad
    KeyRow{55, 67, kPad, "*"},  KeyRow{71, 89, kPad, "7"},  KeyRow{72, 91, kPad, "8"},  KeyRow{73, 92, kPad, "9"},
    KeyRow{74, 78, kPad, "-"},  KeyRow{75, 86, kPad, "4"},  KeyRow{76, 87, kPad, "5"},  KeyRow{77, 88, kPad, "6"},
    KeyRow{78, 69, kPad, "+"},  KeyRow{79, 83, kPad, "1"},  KeyRow{80, 84, kPad, "2"},  KeyRow{81, 85, kPad, "3"},
    KeyRow{82, 82, kPad, "0"},  KeyRow{83, 65, kPad, "."},  KeyRow{96, 76, kPad, "\x03"}, KeyRow{98, 75, kPad, "/"},
    KeyRow{117, 81, kPad, "="},
    // function and navigation keys type nothing
    KeyRow{59, 122, kFn},  KeyRow{60, 120, kFn},  KeyRow{61, 99, kFn},   KeyRow{62, 118, kFn},  KeyRow{63, 96, kFn},
    KeyRow{64, 97, kFn},   KeyRow{65, 98, kFn},   KeyRow{66, 100, kFn},  KeyRow{67, 101, kFn},  KeyRow{68, 109, kFn},
    KeyRow{87, 103, kFn},  KeyRow{88, 111, kFn},  KeyRow{102, 115, kFn}, KeyRow{104, 116, kFn}, KeyRow{107, 119, kFn},
    KeyRow{109, 121, kFn}, KeyRow{110, 114, kFn}, KeyRow{111, 117, kFn}, KeyRow{103, 126, kArrow},
    KeyRow{105, 123, kArrow}, KeyRow{106, 124, kArrow}, KeyRow{108, 125, kArrow},
};

// A modifier key: its evdev code, its macOS code and its flag.
struct ModifierRow {
  std::uint32_t evdev;
  std::uint16_t mac;
  std::uint32_t flag;
};

constexpr std::array kModifiers{
    ModifierRow{42, 56, Event::kShift},    ModifierRow{54, 60, Event::kShift},
    ModifierRow{29, 59, Event::kControl},  ModifierRow{97, 62, Event::kControl},
    ModifierRow{56, 58, Event::kOption},   ModifierRow{100, 61, Event::kOption},
    ModifierRow{125, 55, Event::kCommand}, ModifierRow{126, 54, Event::kCommand},
    ModifierRow{58, 57, Event::kCapsLock},
};

// The evdev codes of the keys that type nothing printable, by key symbol:
// where an event comes without a key code (an on-screen keyboard, a
// synthetic sender), its symbol tells which key it is.
struct SymbolRow {
  std::uint32_t keyval;
  std::uint32_t evdev;
};

constexpr std::array kSymbolKeys{
    SymbolRow{XKB_KEY_Escape, 1},      SymbolRow{XKB_KEY_BackSpace, 14},
    SymbolRow{XKB_KEY_Tab, 15},        SymbolRow{XKB_KEY_ISO_Left_Tab, 15},
    SymbolRow{XKB_KEY_Return, 28},     SymbolRow{XKB_KEY_KP_Enter, 96},
    SymbolRow{XKB_KEY_space, 57},      SymbolRow{XKB_KEY_Home, 102},
    SymbolRow{XKB_KEY_Up, 103},        SymbolRow{XKB_KEY_Page_Up, 104},
    SymbolRow{XKB_KEY_Left, 105},      SymbolRow{XKB_KEY_Right, 106},
    SymbolRow{XKB_KEY_End, 107},       SymbolRow{XKB_KEY_Down, 108},
    SymbolRow{XKB_KEY_Page_Down, 109}, SymbolRow{XKB_KEY_Insert, 110},
    SymbolRow{XKB_KEY_Delete, 111},    SymbolRow{XKB_KEY_Shift_L, 42},
    SymbolRow{XKB_KEY_Shift_R, 54},    SymbolRow{XKB_KEY_Control_L, 29},
    SymbolRow{XKB_KEY_Control_R, 97},  SymbolRow{XKB_KEY_Alt_L, 56},
    SymbolRow{XKB_KEY_Alt_R, 100},     SymbolRow{XKB_KEY_Super_L, 125},
    SymbolRow{XKB_KEY_Super_R, 126},   SymbolRow{XKB_KEY_Caps_Lock, 58},
};

// The bits of the modifier state: X's, and the two IBus adds (fcitx5's
// add-on sends them the same way).
constexpr std::uint32_t kShiftMask = 1U << 0;
constexpr std::uint32_t kLockMask = 1U << 1;
constexpr std::uint32_t kControlMask = 1U << 2;
constexpr std::uint32_t kMod1Mask = 1U << 3;
constexpr std::uint32_t kMod4Mask = 1U << 6;
constexpr std::uint32_t kSuperMask = 1U << 26;
constexpr std::uint32_t kReleaseMask = 1U << 30;

std::uint32_t flagsOf(std::uint32_t state) {
  std::uint32_t flags = 0;
  if ((state & kShiftMask) != 0) flags |= Event::kShift;
  if ((state & kLockMask) != 0) flags |= Event::kCapsLock;
  if ((state & kControlMask) != 0) flags |= Event::kControl;
  if ((state & kMod1Mask) != 0) flags |= Event::kOption;
  if ((state & (kSuperMask | kMod4Mask)) != 0) flags |= Event::kCommand;
  return flags;
}

// What `keyval` types, in UTF-8; empty for a symbol that types nothing.
std::string utf8Of(std::uint32_t keyval) {
  std::array<char, 8> buffer{};
  const int size = xkb_keysym_to_utf8(keyval, buffer.data(), buffer.size());
  // The size counts the terminating NUL.
  return size > 1 ? std::string(buffer.data(), static_cast<std::size_t>(size - 1)) : std::string();
}

// The key that types `keyval` on a US keyboard, for an event without a key
// code: its evdev code and whether it types the symbol with Shift; none for a
// symbol no US key types.
struct SymbolKey {
  std::uint32_t evdev = 0;
  bool shifted = false;
};

std::optional<SymbolKey> keyOfSymbol(std::uint32_t keyval) {
  const auto* named = std::find_if(kSymbolKeys.begin(), kSymbolKeys.end(),
                                   [&](const SymbolRow& row) { return row.keyval == keyval; });
  if (named != kSymbolKeys.end()) return SymbolKey{named->evdev, false};
  const std::uint32_t typed = xkb_keysym_to_utf32(keyval);
  if (typed <= 0x20 || typed >= 0x7f) return std::nullopt;
  const auto us = usKeyTyping(static_cast<char>(typed));
  if (!us) return std::nullopt;
  const auto* row =
      std::find_if(kKeys.begin(), kKeys.end(), [&](const KeyRow& key) { return key.mac == us->keyCode; });
  if (row == kKeys.end()) return std::nullopt;
  return SymbolKey{row->evdev, us->shifted == static_cast<char>(typed) && us->unshifted != us->shifted};
}

}  // namespace

std::optional<InputMethodEvent> KeyTranslator::translate(std::uint32_t keyval, std::uint32_t keycode,
                                                             std::uint32_t state, double timestamp) {
  const bool release = (state & kReleaseMask) != 0;
  // Senders without a key code may never send releases either: each of
  // their presses is a press of its own.
  const bool placed = keycode != 0;
  if (!placed) {
    if (const auto key = keyOfSymbol(keyval)) {
      keycode = key->evdev;
      // A capital sent alone means the shifted key, unless Caps Lock made it.
      if (key->shifted && (state & kLockMask) == 0) state |= kShiftMask;
    } else if (const std::uint32_t typed = xkb_keysym_to_utf32(keyval);
               typed >= 0x20 && typed != 0x7f && !release) {
      // A character no US key types: it has no place for a layout to read.
      Event event;
      event.timestamp = timestamp;
      event.keyCode = Event::kUnplacedKey;
      event.modifierFlags = flagsOf(state);
      event.characters = event.charactersIgnoringModifiers = event.charactersWithoutModifiers = utf8Of(keyval);
      return event;
    } else {
      return std::nullopt;
    }
  }
  Event event;
  event.timestamp = timestamp;
  for (const auto& modifier : kModifiers) {
    if (modifier.evdev != keycode) continue;
    // Caps Lock reports its new lock state once, when pressed.
    if (modifier.flag == Event::kCapsLock && release) return std::nullopt;
    event.type = Event::Type::flagsChanged;
    event.keyCode = modifier.mac;
    event.modifierFlags = flagsOf(state);
    if (modifier.flag == Event::kCapsLock) {
      event.modifierFlags ^= Event::kCapsLock;
    } else if (release) {
      event.modifierFlags &= ~modifier.flag;
    } else {
      event.modifierFlags |= modifier.flag;
    }
    return event;
  }
  if (release) {
    if (placed) held_.erase(keycode);
    return std::nullopt;
  }
  const auto* row = std::find_if(kKeys.begin(), kKeys.end(), [&](const KeyRow& key) { return key.evdev == keycode; });
  if (row == kKeys.end()) return std::nullopt;
  event.type = Event::Type::keyDown;
  event.keyCode = row->mac;
  event.modifierFlags = flagsOf(state) | row->flags;
  event.isRepeat = placed && !held_.insert(keycode).second;
  const auto us = usKeyByCode(row->mac);
  event.charactersWithoutModifiers = row->keypad != nullptr ? row->keypad : us ? std::string(1, us->unshifted) : "";
  // Editing keys type the control characters macOS gives them, whatever the
  // key symbol says; keys that type nothing give nothing.
  const bool printing = event.charactersWithoutModifiers.size() == 1 &&
                        static_cast<unsigned char>(event.charactersWithoutModifiers[0]) >= 0x20 &&
                        event.charactersWithoutModifiers[0] != 0x7f;
  event.charactersIgnoringModifiers =
      printing ? utf8Of(keyval) : event.charactersWithoutModifiers;
  event.characters = event.charactersIgnoringModifiers;
  return event;
}

bool KeyTranslator::taken(std::uint32_t keycode, std::uint32_t state, bool consumed) {
  // A key without a code has no release to follow its press.
  if (keycode == 0) return consumed;
  if ((state & kReleaseMask) != 0) return taken_.erase(keycode) > 0 || consumed;
  if (consumed) {
    taken_.insert(keycode);
  } else {
    taken_.erase(keycode);
  }
  return consumed;
}

}  // namespace tolv::platform
