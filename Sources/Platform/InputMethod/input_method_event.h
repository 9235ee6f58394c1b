#pragma once

#include <cstdint>
#include <string>

#include "Platform/InputMethod/input_method_client.h"

namespace tolv::platform {

// An event of a client as the input-method server delivers it to a
// controller. Keys are macOS virtual key codes and the modifiers macOS
// modifier-flag bits, whatever the host: each host maps its own keys into
// them, so that layouts, shortcuts and the Shift tap read the same
// everywhere.
struct InputMethodEvent {
  enum class Type : std::uint8_t {
    keyDown = 10,
    flagsChanged = 12,  // a modifier key went down or up; keyCode names it
    leftMouseDown = 1,
  };

  // Modifier-flag bits.
  static constexpr std::uint32_t kCapsLock = 0x10000;
  static constexpr std::uint32_t kShift = 0x20000;
  static constexpr std::uint32_t kControl = 0x40000;
  static constexpr std::uint32_t kOption = 0x80000;
  static constexpr std::uint32_t kCommand = 0x100000;
  static constexpr std::uint32_t kNumericPad = 0x200000;
  static constexpr std::uint32_t kFunction = 0x800000;

  // The key code of a key whose place on the keyboard is unknown: a
  // character sent without a key.
  static constexpr std::uint16_t kUnplacedKey = 0xffff;

  // The bit of each type in a controller's mask of recognised events.
  static constexpr std::uint32_t maskOf(Type type) { return 1U << static_cast<std::uint32_t>(type); }

  Type type = Type::keyDown;
  std::uint16_t keyCode = 0;
  // The modifiers held after the event (for flagsChanged: with the changed
  // key's bit set while it is down).
  std::uint32_t modifierFlags = 0;
  // UTF-8. What the key types with the modifiers held; what it types with
  // only Shift taken into account (Control, Option and Command ignored); and
  // what it types with no modifier at all. Empty for keys that type nothing.
  std::string characters;
  std::string charactersIgnoringModifiers;
  std::string charactersWithoutModifiers;
  bool isRepeat = false;
  // Seconds on a monotonic clock.
  double timestamp = 0;
  // The mouse location on the screen (mouse events only).
  ScreenPoint location;
};

}  // namespace tolv::platform
