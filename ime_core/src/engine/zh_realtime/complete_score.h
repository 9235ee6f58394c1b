#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace ime::zh_realtime {

// The whole words of a query (first words that span the whole input) by
// swap flag: set 0 those not swapped, set 1 all of them. A sentence of
// single characters that spells none of them loses a margin, so that typing
// a word's syllables one by one does not bury the word under characters.
class CompleteScore {
 public:
  static constexpr double kCharacterMargin = 1.8;

  CompleteScore() = default;
  CompleteScore(std::set<std::string, std::less<>> unswapped, std::set<std::string, std::less<>> all)
      : sets_{std::move(unswapped), std::move(all)} {}

  const std::set<std::string, std::less<>>& set(std::uint8_t flags) const { return sets_[flags & 1]; }

  // kCharacterMargin for a single-character sentence whose text the set of
  // its swap flag lacks, when that set is not empty.
  std::optional<double> character_margin(std::uint8_t flags, bool single_chars, std::string_view text) const;

 private:
  std::array<std::set<std::string, std::less<>>, 2> sets_;
};

}  // namespace ime::zh_realtime
