/*
 * Wraps a 32-bit mask in a small value type with set operations. insert and remove change the
 * object, while unionWith, intersection, subtracting and symmetricDifference return a new one. The
 * single options are plain integers, so they can be joined with | before a call.
 */
#pragma once

#include <cstdint>
#include <initializer_list>

namespace tolv::core {

// The engine's recall options, a set of bits over an unsigned 32-bit value.
struct RecallFlags {
  std::uint32_t rawValue = 0;

  static constexpr std::uint32_t fuzzy = 0x1;
  static constexpr std::uint32_t edit = 0x2;
  static constexpr std::uint32_t morph = 0x4;
  static constexpr std::uint32_t abbrev = 0x8;
  static constexpr std::uint32_t translitFuzzy = 0x10;
  static constexpr std::uint32_t translitMorph = 0x20;
  static constexpr std::uint32_t translitOmit = 0x40;
  static constexpr std::uint32_t wlComplete = 0x80;
  static constexpr std::uint32_t numAssoc = 0x100;
  static constexpr std::uint32_t phraseAssoc = 0x200;
  // The ten bits above joined, 0x1 to 0x200, so a new option must be added here as well.
  static constexpr std::uint32_t all = 0x3FF;

  constexpr RecallFlags() = default;
  // Keeps the raw bits as given, including those outside `all`.
  constexpr explicit RecallFlags(std::uint32_t raw) : rawValue(raw) {}
  // Members are joined with |, so {0x1, 0x4} gives 0x5 and a repeated member changes nothing.
  constexpr RecallFlags(std::initializer_list<std::uint32_t> members) {
    for (auto member : members) rawValue |= member;
  }

  // True only when all the given bits are set: 0x5 contains 0x4 but not 0x6. For 0 it is true.
  constexpr bool contains(std::uint32_t members) const { return (rawValue & members) == members; }
  constexpr bool isEmpty() const { return rawValue == 0; }
  constexpr void insert(std::uint32_t members) { rawValue |= members; }
  constexpr void remove(std::uint32_t members) { rawValue &= ~members; }
  constexpr RecallFlags unionWith(RecallFlags other) const { return RecallFlags(rawValue | other.rawValue); }
  constexpr RecallFlags intersection(RecallFlags other) const { return RecallFlags(rawValue & other.rawValue); }
  constexpr RecallFlags subtracting(RecallFlags other) const { return RecallFlags(rawValue & ~other.rawValue); }
  // Keeps the bits set in exactly one side: 0x3 with 0x6 gives 0x5.
  constexpr RecallFlags symmetricDifference(RecallFlags other) const {
    return RecallFlags(rawValue ^ other.rawValue);
  }
  friend constexpr bool operator==(RecallFlags, RecallFlags) = default;
};

}  // namespace tolv::core
