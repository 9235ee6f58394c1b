#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tolv::app {

// The system-wide hot keys of the desktop shortcuts.
class GlobalHotkeys {
 public:
  // The macOS virtual key code (US ANSI layout) of a letter a to z or one of
  // the hot-key punctuation keys . , / ; ' — the keys a key setting may hold;
  // the text is lower-cased first. None for any other text.
  static std::optional<std::uint32_t> keyCode(std::string_view letter);
};

}  // namespace tolv::app
