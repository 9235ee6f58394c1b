#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace tolv::app {

// A key combination of a desktop shortcut: a macOS virtual key code and a
// modifier mask in the Carbon encoding.
struct DesktopKeyCombo {
  static constexpr std::uint32_t kCommand = 0x100;
  static constexpr std::uint32_t kShift = 0x200;
  static constexpr std::uint32_t kOption = 0x800;
  static constexpr std::uint32_t kControl = 0x1000;
  // The only bits a combination may hold.
  static constexpr std::uint32_t kModifierMask = kCommand | kShift | kOption | kControl;
  // At least one of these must be held: Shift alone is no shortcut.
  static constexpr std::uint32_t kChordMask = kCommand | kOption | kControl;

  // A key-down as the host reports it: the macOS virtual key code (a Linux
  // front end maps its keys into these, as for typing) and the modifiers held.
  struct Event {
    std::uint16_t keyCode = 0;
    bool command = false;
    bool option = false;
    bool control = false;
    bool shift = false;
    bool function = false;  // carried by the arrow and function keys
  };

  std::uint32_t code = 0;
  std::uint32_t modifiers = 0;

  // The label of every key a combination may use, by key code: A–Z, the five
  // hot-key punctuation keys, Space, Tab, Enter, Backspace, the arrows, the digits,
  // - = [ ] \ ` and F1–F12. Built once.
  static const std::map<std::uint32_t, std::string>& labels();
  static bool hasLabel(std::uint32_t code) { return labels().contains(code); }

  // The combination of a key-down, or none when it cannot be a shortcut: no
  // Command, Option or Control held, a key without a label, or a key with the
  // function flag that is neither a function key nor an arrow.
  static std::optional<DesktopKeyCombo> fromEvent(const Event& event);

  // The modifiers by the names of this desktop's keys, in the order Ctrl,
  // Alt, Super, Shift, then the key's label (nothing for a key without one),
  // joined by "+": "Super+Shift+V", "Alt+Shift+.", "Ctrl+Space".
  std::string label() const;

  bool operator==(const DesktopKeyCombo&) const = default;
};

}  // namespace tolv::app
