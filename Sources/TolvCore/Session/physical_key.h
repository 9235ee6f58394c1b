#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>

namespace tolv::core::PhysicalKey {

// macOS virtual key codes of the keys the input method handles by code.
inline constexpr std::uint16_t returnKey = 36;
inline constexpr std::uint16_t tab = 48;
inline constexpr std::uint16_t space = 49;
inline constexpr std::uint16_t deleteKey = 51;  // backward delete
inline constexpr std::uint16_t forwardDelete = 117;
inline constexpr std::uint16_t escape = 53;
inline constexpr std::uint16_t keypadEnter = 76;
inline constexpr std::uint16_t leftArrow = 123;
inline constexpr std::uint16_t rightArrow = 124;
inline constexpr std::uint16_t downArrow = 125;
inline constexpr std::uint16_t upArrow = 126;
inline constexpr std::uint16_t home = 115;
inline constexpr std::uint16_t end = 119;
inline constexpr std::uint16_t pageUp = 116;
inline constexpr std::uint16_t pageDown = 121;
inline constexpr std::uint16_t capsLock = 57;
inline constexpr std::uint16_t shiftLeft = 56;
inline constexpr std::uint16_t shiftRight = 60;

// The 47 printing keys of the ANSI keyboard, named by their unshifted US
// character; these are the key names of the layout files.
const std::unordered_map<std::uint16_t, std::string>& byKeyCode();
// Keypad key code → digit.
const std::unordered_map<std::uint16_t, int>& keypadDigits();
// The arrows, Home, End and Forward Delete.
const std::set<std::uint16_t>& cursorMovementKeys();
const std::set<std::uint16_t>& shiftKeys();

}  // namespace tolv::core::PhysicalKey
