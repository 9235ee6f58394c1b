#pragma once

#include <cstdint>

namespace ime::inline_mix {

// Maps one key byte of a table to the byte that a keyboard layout's keys
// carry for it; 0 where the layout has no key for the byte.
using KeyFold = std::uint8_t (*)(std::uint8_t);

// The byte itself: the full keyboard and the emoji keywords.
std::uint8_t fold_identity(std::uint8_t byte);
// The keypad digit "2" to "9" of a letter a to z.
std::uint8_t fold_t9(std::uint8_t byte);
// The representative letter of a letter's dual-layout key.
std::uint8_t fold_dual(std::uint8_t byte);

}  // namespace ime::inline_mix
