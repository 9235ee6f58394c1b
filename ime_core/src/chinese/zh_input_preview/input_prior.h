#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/query_token.h"
#include "base/result.h"
#include "chinese/pinyin/syllable_table.h"

namespace ime::zh_input_preview {

// One way an unfinished spelling may end: the prior of the syllable it
// spells and how many key characters it still lacks.
struct Completion {
  double prior = 0;
  std::uint64_t remaining = 0;
  friend bool operator==(const Completion&, const Completion&) = default;
};

// How likely each syllable is typed, and what each spelling prefix may still
// become: the two tables a composition is scored with.
struct InputPrior {
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  using Completions = std::unordered_map<std::string, std::vector<Completion>, TextHash, std::equal_to<>>;

  std::vector<double> syllable_priors;  // ln, one per syllable id, each finite and at most 0
  Completions completions;              // by syllable prefix; no pair twice, in insertion order

  // The prior of the table's syllables, one per id, with the completions
  // their full spellings imply. "invalid input syllable prior" for a list of
  // another length or a value that is not finite or above 0; "cancelled".
  static Result<InputPrior> from_syllables(const pinyin::SyllableTable& table, std::vector<double> priors,
                                           const ImeQueryToken* token);
};

}  // namespace ime::zh_input_preview
