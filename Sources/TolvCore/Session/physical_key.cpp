/*
 * Holds the constant lookup tables for macOS virtual key codes, each built on first use and
 * returned by reference.
 */
#include "TolvCore/Session/physical_key.h"

namespace tolv::core::PhysicalKey {

const std::unordered_map<std::uint16_t, std::string>& byKeyCode() {
  // Codes follow key positions, not characters or their order, and 0 is a real key ("a"), so it
  // cannot stand for "no key".
  static const std::unordered_map<std::uint16_t, std::string> table{
      {50, "`"}, {18, "1"}, {19, "2"}, {20, "3"}, {21, "4"}, {23, "5"}, {22, "6"}, {26, "7"},
      {28, "8"}, {25, "9"}, {29, "0"}, {27, "-"}, {24, "="}, {12, "q"}, {13, "w"}, {14, "e"},
      {15, "r"}, {17, "t"}, {16, "y"}, {32, "u"}, {34, "i"}, {31, "o"}, {35, "p"}, {33, "["},
      {30, "]"}, {42, "\\"}, {0, "a"}, {1, "s"}, {2, "d"}, {3, "f"}, {5, "g"}, {4, "h"},
      {38, "j"}, {40, "k"}, {37, "l"}, {41, ";"}, {39, "'"}, {6, "z"}, {7, "x"}, {8, "c"},
      {9, "v"}, {11, "b"}, {45, "n"}, {46, "m"}, {43, ","}, {47, "."}, {44, "/"},
  };
  return table;
}

const std::unordered_map<std::uint16_t, int>& keypadDigits() {
  // The codes skip 90 between 7 and 8, so subtracting 82 would give wrong digits for 8 and 9.
  static const std::unordered_map<std::uint16_t, int> table{
      {82, 0}, {83, 1}, {84, 2}, {85, 3}, {86, 4}, {87, 5}, {88, 6}, {89, 7}, {91, 8}, {92, 9},
  };
  return table;
}

const std::set<std::uint16_t>& cursorMovementKeys() {
  // Page Up and Page Down are not in this set.
  static const std::set<std::uint16_t> keys{leftArrow, rightArrow, upArrow, downArrow, home, end, forwardDelete};
  return keys;
}

const std::set<std::uint16_t>& shiftKeys() {
  static const std::set<std::uint16_t> keys{shiftLeft, shiftRight};
  return keys;
}

}  // namespace tolv::core::PhysicalKey
