#include "Platform/InputMethod/terminal/terminal_key_reader.h"

#include <array>
#include <string>

#include "Platform/InputMethod/us_keyboard.h"

namespace tolv::platform {
namespace {

using Event = InputMethodEvent;

constexpr char kShiftTap = 0x14;  // Control-T

Event keyDown(std::uint16_t keyCode, std::uint32_t flags, std::string characters, std::string withoutModifiers) {
  Event event;
  event.keyCode = keyCode;
  event.modifierFlags = flags;
  event.characters = characters;
  event.charactersIgnoringModifiers = std::move(characters);
  event.charactersWithoutModifiers = std::move(withoutModifiers);
  return event;
}

Event shiftChange(bool down) {
  Event event;
  event.type = Event::Type::flagsChanged;
  event.keyCode = 56;
  event.modifierFlags = down ? Event::kShift : 0;
  return event;
}

// Escape sequences of the cursor keys, by what follows "ESC [".
struct Sequence {
  std::string_view tail;
  std::uint16_t keyCode;
};
constexpr std::array kSequences{
    Sequence{"A", 126}, Sequence{"B", 125}, Sequence{"C", 124}, Sequence{"D", 123},  Sequence{"H", 115},
    Sequence{"F", 119}, Sequence{"5~", 116}, Sequence{"6~", 121}, Sequence{"3~", 117},
};

}  // namespace

TerminalKeyReader::Keys TerminalKeyReader::read(std::string_view bytes) {
  Keys keys;
  for (std::size_t at = 0; at < bytes.size() && !keys.ended; ++at) {
    const char byte = bytes[at];
    if (byte == 0x03 || byte == 0x04) {
      keys.ended = true;
    } else if (byte == kShiftTap) {
      keys.events.push_back(shiftChange(true));
      keys.events.push_back(shiftChange(false));
    } else if (byte == 0x1b && bytes.substr(at + 1, 1) == "[") {
      const auto rest = bytes.substr(at + 2);
      for (const auto& sequence : kSequences) {
        if (rest.starts_with(sequence.tail)) {
          keys.events.push_back(keyDown(sequence.keyCode, Event::kFunction, "", ""));
          break;
        }
      }
      // Skips the whole sequence, known or not: parameter and intermediate
      // bytes, then one final byte. Any other byte cuts it short and counts
      // on its own, so that a Control-C after a broken sequence still ends.
      at += 2;
      while (at < bytes.size() && bytes[at] >= 0x20 && bytes[at] <= 0x3f) ++at;
      if (at < bytes.size() && (bytes[at] < 0x40 || bytes[at] > 0x7e)) --at;
    } else if (const auto key = usKeyTyping(byte == '\n' ? '\r' : byte == 0x08 ? '\x7f' : byte)) {
      const bool shifted = byte != key->unshifted && byte == key->shifted;
      const std::string typed(1, byte == '\n' ? '\r' : byte == 0x08 ? '\x7f' : byte);
      keys.events.push_back(keyDown(key->keyCode, shifted ? Event::kShift : 0, typed, std::string(1, key->unshifted)));
    } else if (byte >= 0x01 && byte <= 0x1a) {
      // Control with a letter.
      const char letter = static_cast<char>('a' + byte - 1);
      if (const auto key = usKeyTyping(letter)) {
        keys.events.push_back(keyDown(key->keyCode, Event::kControl, std::string(1, letter), std::string(1, letter)));
      }
    }
  }
  return keys;
}

}  // namespace tolv::platform
