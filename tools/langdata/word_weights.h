#pragma once

#include <cstdint>
#include <string_view>

namespace tolv::langdata {

// Weights for word lists without frequencies, so that completion offers
// what a typist most likely means: among equals a shorter word before a
// longer one. Every weight is at least `kStemWeight`, the count the engine
// needs before it builds inflected forms on a word.
inline constexpr std::uint32_t kStemWeight = 20;
// Words of this many characters and more weigh `kStemWeight`; each character
// less doubles the weight.
inline constexpr std::size_t kLongWord = 12;

std::uint32_t length_weight(std::string_view word);

// A SCOWL level's weight refined by length: the level decides, and within a
// level a shorter word weighs more, never as much as a word of the level
// before it.
std::uint32_t level_and_length_weight(std::uint32_t level_weight, std::string_view word);

}  // namespace tolv::langdata
