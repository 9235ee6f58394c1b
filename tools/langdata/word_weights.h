#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lexicon_writer.h"

namespace tolv::langdata {

// Every weight is at least `kStemWeight`, the count the engine needs before
// it builds inflected forms on a word.
inline constexpr std::uint32_t kStemWeight = 20;

// A lexicon word with what is known of its use: how often the corpus has it,
// and a class for what the corpus cannot tell (smaller is more common: the
// SCOWL size level of an English word; 0 where a word list has no classes).
struct WordUse {
  std::string text;
  std::uint64_t count = 0;
  int fallback_class = 0;
};

// Weights from use, so that completion offers what typists write most: a
// word weighs its count plus what a word of its class is expected to count
// (the median count of the class's words, unseen ones included), so a
// common-class word the corpus happens to lack still passes rare words it
// has; equal estimates go by class, then the shorter word first. The weight
// is kStemWeight plus a step for each count of the estimate, with room below
// each step for the class (classes past the 16th share the last place) and
// the length; the largest weights are cut to 32 bits.
struct UseWeights {
  std::vector<tools::WordValue> words;                         // in the order given
  std::vector<std::pair<int, std::uint64_t>> class_estimates;  // each class with its expected count
};
UseWeights weights_from_use(const std::vector<WordUse>& words);

}  // namespace tolv::langdata
