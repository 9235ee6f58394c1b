#pragma once

#include <cstdint>
#include <optional>
#include <set>

#include "Platform/InputMethod/input_method_event.h"

namespace tolv::platform {

// Key events as IBus and fcitx5 give them (an X key symbol, the evdev key
// code and the modifier state before the event, with IBus's bits for Super
// and for a release) as the server's events, with macOS key codes and
// modifier bits. Modifier keys become flag changes on press and release;
// other keys become key-downs on press, and their releases nothing. A press
// of a key still held is an auto-repeat. The characters are what the key
// symbol types on the user's keyboard layout; those "without modifiers" are
// the key's on a US keyboard, as the layouts name keys. An event without a
// key code (an on-screen keyboard, a synthetic sender) is placed on the US
// key that types its symbol; a character no US key types comes as a key of
// no place.
class KeyTranslator {
 public:
  std::optional<InputMethodEvent> translate(std::uint32_t keyval, std::uint32_t keycode, std::uint32_t state,
                                            double timestamp);
  // Whether the key stops at the input method, given whether the server
  // consumed its event: a release goes where its press went, so that the
  // application gets both halves of a key or neither. A release handed back
  // to an X client (xterm through X's input methods) just after its field
  // lost the focus is otherwise taken by the client, once the focus is back,
  // for its next key pressed, which it then types itself.
  bool taken(std::uint32_t keycode, std::uint32_t state, bool consumed);
  // Forgets the held keys (the focus moved away while they were down).
  void reset() {
    held_.clear();
    taken_.clear();
  }

 private:
  std::set<std::uint32_t> held_;   // evdev codes of keys pressed and not released
  std::set<std::uint32_t> taken_;  // those whose last press the server consumed
};

}  // namespace tolv::platform
