#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TolvCore/Base/language.h"
#include "TolvCore/Session/key_layout_store.h"
#include "TolvCore/Session/key_stroke.h"

namespace tolv::core::testing {

// A user at the keyboard of a language: named keys and typed text become the
// host's raw key events, and those become key strokes through the shipped
// layout of the language, as the input-method controller translates them.
class SessionKeyboard {
 public:
  // A key pressed on its own.
  struct Press {
    std::string name;  // as written, e.g. "Shift+Tab"
    RawKey raw;
  };

  // Reads the layouts of the build's bundle.
  SessionKeyboard();

  // The key named "Return", "Enter" (keypad), "Tab", "space", "BackSpace",
  // "Delete" (forward), "Escape", "Left", "Right", "Up", "Down", "PageUp",
  // "PageDown", "Home", "End", "KP_0"..."KP_9" or a printing key by its US
  // character ("a", "1", "["), each optionally "Shift+"; none for any other name.
  static std::optional<Press> named(std::string_view name);
  // The keys that type `text` character by character on the layout of
  // `language`: a space is the space bar, any other character the key that
  // types it unshifted, else shifted. None when a character has no key.
  std::optional<std::vector<Press>> typing(Language language, std::string_view text);
  // What the controller hands the session for `raw`; none: the key is not
  // one the input method types or handles.
  std::optional<KeyStroke> stroke(Language language, const RawKey& raw);

 private:
  KeyLayoutStore layouts_;
};

}  // namespace tolv::core::testing
