#pragma once

#include <cstdint>
#include <optional>

namespace tolv::platform {

// A key of the US ANSI keyboard that types: its macOS key code and what it
// types without and with Shift (the same for keys Shift does not change).
// The hosts name keys by it wherever their own events carry no key code.
struct UsKey {
  std::uint16_t keyCode = 0;
  char unshifted = 0;
  char shifted = 0;
};

std::optional<UsKey> usKeyByCode(std::uint16_t keyCode);
// The key that types `character`, ASCII from Space to "~" and the control
// characters of Return, Tab, Delete and Escape.
std::optional<UsKey> usKeyTyping(char character);

}  // namespace tolv::platform
