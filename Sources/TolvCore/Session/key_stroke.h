#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tolv::core {

// One translated key as the input session handles it.
struct KeyStroke {
  enum class Kind {
    character,
    space,
    backspace,
    enter,
    escape,
    tab,
    arrowDown,
    arrowUp,
    arrowLeft,
    arrowRight,
    pagePrev,
    pageNext,
    cursorMove,
  };
  // The first or last character of the highlighted Chinese word.
  enum class WordCharacter { first, last };

  Kind kind = Kind::character;
  std::string text;
  std::optional<int> digit;  // 0...9, for candidate selection
  bool shift = false;
  bool isStackKey = false;  // the layout's Tibetan subjoining key
  bool isKeypad = false;
  std::optional<WordCharacter> wordCharacter;
  // What the key types after the stack key, when the layout says.
  std::optional<std::string> stackedText;

  bool operator==(const KeyStroke&) const = default;

  static KeyStroke ofKind(Kind kind) {
    return KeyStroke{kind, {}, std::nullopt, false, false, false, std::nullopt, std::nullopt};
  }
  static KeyStroke character(std::string text, std::optional<int> digit, bool shift, bool isKeypad,
                             std::optional<WordCharacter> wordCharacter) {
    return KeyStroke{Kind::character, std::move(text), digit,         shift,
                     false,           isKeypad,        wordCharacter, std::nullopt};
  }

  static const KeyStroke space, backspace, enter, escape, tab, arrowDown, arrowUp, arrowLeft, arrowRight,
      pagePrev, pageNext, stack;
};

inline const KeyStroke KeyStroke::space = ofKind(Kind::space);
inline const KeyStroke KeyStroke::backspace = ofKind(Kind::backspace);
inline const KeyStroke KeyStroke::enter = ofKind(Kind::enter);
inline const KeyStroke KeyStroke::escape = ofKind(Kind::escape);
inline const KeyStroke KeyStroke::tab = ofKind(Kind::tab);
inline const KeyStroke KeyStroke::arrowDown = ofKind(Kind::arrowDown);
inline const KeyStroke KeyStroke::arrowUp = ofKind(Kind::arrowUp);
inline const KeyStroke KeyStroke::arrowLeft = ofKind(Kind::arrowLeft);
inline const KeyStroke KeyStroke::arrowRight = ofKind(Kind::arrowRight);
inline const KeyStroke KeyStroke::pagePrev = ofKind(Kind::pagePrev);
inline const KeyStroke KeyStroke::pageNext = ofKind(Kind::pageNext);
inline const KeyStroke KeyStroke::stack =
    KeyStroke{Kind::character, {}, std::nullopt, false, true, false, std::nullopt, std::nullopt};

// A key event of the host: macOS virtual key code (a Linux front end maps its
// keys into these), the event's characters, Shift and Caps Lock.
struct RawKey {
  std::uint16_t keyCode = 0;
  std::optional<std::string> characters;
  bool shift = false;
  bool capsLock = false;
};

}  // namespace tolv::core
