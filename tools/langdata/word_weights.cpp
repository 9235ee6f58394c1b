#include "word_weights.h"

#include <algorithm>

#include "text/utf8.h"

namespace tolv::langdata {
namespace {

// Length steps inside one SCOWL level; a level's weight is at least twice
// the next one's, so the steps stay below the gap.
constexpr std::uint32_t kLengthSteps = 16;

}  // namespace

std::uint32_t length_weight(std::string_view word) {
  const std::size_t chars = ime::utf8::count(word);
  return kStemWeight << (kLongWord - std::min(chars, kLongWord));
}

std::uint32_t level_and_length_weight(std::uint32_t level_weight, std::string_view word) {
  const auto chars = static_cast<std::uint32_t>(std::min<std::size_t>(ime::utf8::count(word), kLengthSteps));
  return level_weight * kLengthSteps + (kLengthSteps - chars);
}

}  // namespace tolv::langdata
